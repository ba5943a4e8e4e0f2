// Docstring bodies of the emv submodule (the binder puts the text signature
// in front of each); only simd_by_assets has one.
#pragma once

namespace kelvox::indicators::emv::docs {

// Raw string literal, so its quotes, line breaks and >>> prompts reach the binder exactly as
// written, up to the closing )" delimiter. Binding::assets_doc in emv_py.cpp points at it. Its
// example builds four assets of 20 bars each: high and low sit one unit either side of a
// random-walk middle, and volume is a flat 1000. The example expects four outputs of 19 values
// each.
inline constexpr const char* simd_by_assets = R"(Calculate EMV (Ease of Movement) for multiple assets using SIMD operations

Processes several assets at once for speed. EMV measures how easily the price moves.
It weighs the move of the median price against the bar's range and its volume.

Args:
    inputs: one list [high, low, volume] of arrays per asset
    options: an empty list (EMV has no options)
    optional_outputs: an optional list of booleans; [True] adds the median price

Returns:
    A tuple (outputs, states): per asset the list of its EMV values (and median prices),
    and one EmvState per asset for continuing, both in the order given.

The inputs list has the shape [[high, low, volume], [high, low, volume], ...].

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> assets = []
    >>> for _ in range(4):
    ...     mid = 100 + rng.standard_normal(20).cumsum()
    ...     assets.append([mid + 1.0, mid - 1.0, np.full(20, 1000.0)])
    >>> outputs, states = ke.indicators.emv.simd_by_assets(assets, [], None)
    >>> len(outputs), len(outputs[0][0])
    (4, 19)

Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::emv::docs
