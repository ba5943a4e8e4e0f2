// Docstring bodies of the di submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::di::docs {

// The example's numbers: 20 bars with period 14 give 20 - 14 = 6 values of each DI line per asset,
// which matches [6, 6, 6, 6], and at least period + 1 = 15 bars are needed. Each asset's bars keep
// low <= high (close plus and minus 1) with no NaN, the case in which the lane path reproduces the
// single-series values.
inline constexpr const char* simd_by_assets = R"(Calculate DI (Directional Indicator) for multiple assets using SIMD operations

Computes the positive and negative directional movement indicators (+DI and -DI), the
components of the ADX system, for 2, 4, 8 or 16 assets at once: the assets are packed
into SIMD lanes and advanced together. +DI and -DI are the Wilder sums of the upward and
downward moves as percentages of the Wilder sum of the true range.

Args:
    inputs: one list [high, low, close] of arrays per asset
    options: [period]
    optional_outputs: optional list of booleans: [atr, tr] for the additional outputs

Returns:
    A tuple (outputs, states): outputs holds [plus_di, minus_di] per asset (followed by
    atr and tr where selected), in the order given, and states one DiState per asset
    that continues its series with batch_indicator.

Input structure:
    [[high_0, low_0, close_0], [high_1, low_1, close_1], ...]: one triple per asset,
    the three arrays of an asset of one length.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(1)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100.0 + np.cumsum(rng.normal(size=20))
    ...     assets.append([close + 1.0, close - 1.0, close])
    >>> outputs, states = ke.indicators.di.simd_by_assets(assets, [14.0])
    >>> [len(o[0]) for o in outputs]
    [6, 6, 6, 6]

Note:
    Only 2, 4, 8 or 16 assets are supported; compute other counts asset by asset with
    indicator().)";

}  // namespace kelvox::indicators::di::docs
