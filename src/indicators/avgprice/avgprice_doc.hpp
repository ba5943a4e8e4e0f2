// Docstrings of the avgprice submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::avgprice::docs {

// Python text for the multi-asset call. It states the per-asset order open, high, low, close,
// which Formula reads as x[0] to x[3]. It also says the options list is empty and only 2, 4, 8 or
// 16 assets are accepted.
inline constexpr const char* simd_by_assets = R"(Calculate AVGPRICE (Average Price) for multiple assets using SIMD operations

This function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)
operations.

The Average Price is the mean of the high, low, open, and close prices.
It represents the average level at which an asset traded during each bar.

Parameters:
    inputs: per asset, the [open, high, low, close] arrays
    options: an empty vector (AVGPRICE needs no options)
    optional_outputs: none available

Returns:
    A tuple of (outputs, states): one average price line per asset, and AvgpriceState objects
    for continuing calculations

Input Structure:
    inputs = [[open_1, high_1, low_1, close_1], [open_2, high_2, low_2, close_2], ...]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(10) for _ in range(4)] for _ in range(4)]
    >>> options = []
    >>> outputs, states = ke.indicators.avgprice.simd_by_assets(inputs, options, None)

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::avgprice::docs
