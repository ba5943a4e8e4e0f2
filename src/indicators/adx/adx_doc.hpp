// Docstring bodies of the adx submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::adx::docs {

// Docstring of the single-series entry; outputs follow indicator's order: adx, then dx, atr, tr
// where selected.
inline constexpr const char* indicator = R"(Calculate ADX (Average Directional Index)

ADX is a trend strength indicator that measures the strength of a trend
without regard to its direction.

Parameters:
    inputs: List of numpy arrays [high, low, close]
    options: List containing [period]
    optional_outputs: Optional list of booleans for additional outputs [dx, atr, tr]

Returns:
    Tuple of (outputs, state) where outputs is [adx_line] + optional outputs)";

// In the example each asset has 40 bars and period 14, so ADX yields 40 - 2 * 14 + 1 = 13 values,
// the first at bar 27; high and low are close plus and minus one.
inline constexpr const char* simd_by_assets = R"(Calculate ADX (Average Directional Index) for multiple assets using SIMD operations

ADX is a trend strength indicator from 0 to 100: higher values mean stronger trends,
whatever their direction. The assets are packed into SIMD lanes and advanced together.

Args:
    inputs: one list [high, low, close] of arrays per asset
    options: [period]
    optional_outputs: optional list of booleans for the additional outputs [dx, atr, tr]

Returns:
    A tuple (outputs, states): outputs holds [adx] plus the selected optional outputs per
    asset, in the order given, and states one AdxState per asset that continues its
    series with batch_indicator.

Input structure:
    [[high_0, low_0, close_0], [high_1, low_1, close_1], ...]: one triple per asset,
    the three arrays of an asset of one length.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(1)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100.0 + np.cumsum(rng.normal(size=40))
    ...     assets.append([close + 1.0, close - 1.0, close])
    >>> outputs, states = ke.indicators.adx.simd_by_assets(assets, [14.0])
    >>> [len(o[0]) for o in outputs]
    [13, 13, 13, 13]

Note:
    Only 2, 4, 8 or 16 assets are supported; compute other counts asset by asset with
    indicator().)";

}  // namespace kelvox::indicators::adx::docs
