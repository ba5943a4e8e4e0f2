// Docstring bodies of the adxr submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::adxr::docs {

// The example's numbers follow from the output length n - 3p + 3: 45 bars with period 14 give 45 -
// 42 + 3 = 6 ADXR values for each asset.
inline constexpr const char* simd_by_assets = R"(Calculate ADXR (Average Directional Index Rating) for multiple assets using SIMD operations

ADXR is a smoothed ADX: the mean of the current ADX and the ADX of period - 1 bars before,
for a steadier reading of trend strength. The assets are packed into SIMD lanes and
advanced together.

Args:
    inputs: one list [high, low, close] of arrays per asset
    options: [period] (at least 2)
    optional_outputs: optional list of booleans for the additional outputs [adx, dx, atr, tr]

Returns:
    A tuple (outputs, states): outputs holds one ADXR line per asset ([adxr], followed by
    the selected optional outputs), in the order given, and states one AdxrState per asset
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
    ...     close = 100.0 + np.cumsum(rng.normal(size=45))
    ...     assets.append([close + 1.0, close - 1.0, close])
    >>> outputs, states = ke.indicators.adxr.simd_by_assets(assets, [14.0])
    >>> [len(o[0]) for o in outputs]
    [6, 6, 6, 6]

Note:
    Only 2, 4, 8 or 16 assets are supported; compute other counts asset by asset with
    indicator().)";

}  // namespace kelvox::indicators::adxr::docs
