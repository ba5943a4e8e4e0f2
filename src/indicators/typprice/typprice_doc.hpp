// Docstrings of the typprice submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::typprice::docs {

// Multi-asset docstring: each asset gives [high, low, close] arrays, and the options are an empty
// vector, since the indicator takes none. The example builds four assets of ten random bars each.
// The note states that only 2, 4, 8 or 16 assets are supported.
inline constexpr const char* simd_by_assets = R"(Calculate Typical Price for multiple assets using SIMD operations

This function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)
operations.

Typical Price

Parameters:
    inputs: per asset, the [high, low, close] arrays
    options: an empty vector
    optional_outputs: optional list of booleans

Returns:
    outputs and TyppriceState objects

Input Structure:
    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2], ...]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(10) for _ in range(3)] for _ in range(4)]
    >>> outputs, states = ke.indicators.typprice.simd_by_assets(inputs, [], None)
    >>> # outputs[0] and states[0] belong to asset 1, outputs[1] and states[1] to asset 2, ...

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::typprice::docs
