// Docstrings of the wilders submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::wilders::docs {

// A raw string, so its indentation reaches the docstring unchanged. With period 14, each 50-value
// series in the example yields 50 - 14 = 36 outputs, because n inputs give n - period values.
// outputs[k] and states[k] follow the order of the input assets. The one option is read as the
// period.
inline constexpr const char* simd_by_assets = R"(Calculate Wilders Moving Average for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance using SIMD
(Single Instruction, Multiple Data) operations.

Wilders Moving Average

Parameters:
    inputs: vector of asset inputs, each asset holding [real] arrays
    options: vector with 1 option [period]
    optional_outputs: optional list of booleans for selecting outputs

Returns:
    tuple of (outputs, states):
        outputs: WILDERS results for each asset
        states: WildersState objects for continuing calculations

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(50)] for _ in range(4)]
    >>> options = [14.0]
    >>> outputs, states = ke.indicators.wilders.simd_by_assets(inputs, options, None)
    >>> # outputs[0] and states[0] belong to asset 1, outputs[1] and states[1] to asset 2, ...

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::wilders::docs
