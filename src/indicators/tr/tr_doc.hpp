// Docstring bodies of the tr submodule (the binder puts the text signature in
// front of each); only simd_by_assets has one.
#pragma once

namespace kelvox::indicators::tr::docs {

// Docstring text for the multi-asset binding, kept as a raw string so its line breaks and the |
// signs of the formula stand as written. In its example each asset has 50 bars, which gives 49
// true ranges because the first bar has no previous close, so the example prints (4, 49).
inline constexpr const char* simd_by_assets = R"(Calculate TR (True Range) for multiple assets

The true range of a bar is the largest of high - low, |high - previous close| and
|low - previous close|; every bar after the first of each asset gets one. Each asset's
series may have a length of its own.

Args:
    inputs: one list [high, low, close] of arrays per asset (2, 4, 8 or 16 assets)
    options: an empty list (TR has no options)
    optional_outputs: accepted and not used

Returns:
    A tuple (outputs, states): the list of TR results of each asset ([tr], len(high) - 1
    values) and the list of TrState objects, one per asset, both in the order given.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100 + rng.standard_normal(50).cumsum()
    ...     assets.append([close + 1.0, close - 1.0, close])
    >>> outputs, states = ke.indicators.tr.simd_by_assets(assets, [])
    >>> len(outputs), len(outputs[0][0])
    (4, 49))";

}  // namespace kelvox::indicators::tr::docs
