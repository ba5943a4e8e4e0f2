// Docstring bodies of the wad submodule (the binder puts the text signature
// in front of each); only simd_by_assets has one.
#pragma once

namespace kelvox::indicators::wad::docs {

// A raw string literal, so the line breaks and the indentation of the Args and Example blocks
// reach the docstring as written. In the example, each asset has 20 bars and yields 19 WAD values,
// one fewer than its length, which is what the shown result (4, 19) records.
inline constexpr const char* simd_by_assets = R"(Calculate Williams Accumulation/Distribution for multiple assets using SIMD operations

Processes several assets at once in SIMD lanes; each asset's series may have a length
of its own.

Args:
    inputs: one list [high, low, close] of arrays per asset
    options: an empty list (WAD takes no options)
    optional_outputs: an optional list of booleans (WAD has no optional outputs)

Returns:
    A tuple (outputs, states): per asset the list holding its WAD values (len(high) - 1
    values), and one WadState per asset for continuing, both in the order given.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100 + rng.standard_normal(20).cumsum()
    ...     assets.append([close + 1.0, close - 1.0, close])
    >>> outputs, states = ke.indicators.wad.simd_by_assets(assets, [])
    >>> len(outputs), len(outputs[0][0])
    (4, 19)

Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::wad::docs
