// Docstrings of the zlema submodule (the texts after each signature line; the
// other functions carry only their signature lines).
#pragma once

namespace kelvox::indicators::zlema::docs {

// Python docstring for zlema.simd_by_assets, kept as a raw string so that its line breaks and
// indentation reach Python unchanged. The example passes four random 50-value arrays with period
// 14.0 and None for the selection. Per the Note, any asset count other than 2, 4, 8 or 16 must go
// through indicator, one asset at a time.
inline constexpr const char* simd_by_assets = R"(Calculate Zero-Lag Exponential Moving Average for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and
smoothed together, each getting exactly the values a single-series call gives.

Parameters:
    inputs: a list with, per asset, a list holding that asset's real array
    options: [period], one value
    optional_outputs: an optional list of booleans (ZLEMA has no optional outputs)

Returns:
    (outputs, states): per asset the ZLEMA values, and a ZlemaState per asset for continuing

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(50)] for _ in range(4)]
    >>> options = [14.0]
    >>> outputs, states = ke.indicators.zlema.simd_by_assets(inputs, options, None)

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::zlema::docs
