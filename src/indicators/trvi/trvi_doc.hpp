// Docstring bodies of the trvi submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::trvi::docs {

// Text of the single-series call. It names the inputs [high, low, close] and the one option
// [period]. It gives the optional outputs in the order tr, ema, which is the order in which they
// follow trvi in the returned outputs.
inline constexpr const char* indicator = R"(Calculate TRVI (True Range Volatility Indicator)

The True Range Volatility Indicator (TRVI) measures market volatility using
an EMA of the True Range normalized by a smoothing period.

Parameters:
- inputs: List of numpy arrays [high, low, close]
- options: List containing [period]
- optional_outputs: Optional list of booleans for additional outputs [tr, ema]

Returns:
- Tuple of (outputs, state) where outputs is [trvi] + optional [tr, ema])";

// Text of the multi-asset call. Each asset gives the same three arrays, the options are shared,
// and the call returns one output list and one state per asset. Its note limits the call to 2, 4,
// 8 or 16 assets.
inline constexpr const char* simd_by_assets =
    R"(Calculate TRVI (True Range Volatility Indicator) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays
- options: Vector containing [period] for the TRVI calculation
- optional_outputs: Optional list of booleans for additional outputs [tr, ema]

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of TRVI results for each asset ([trvi] + optional [tr, ema])
  - states: Vector of TrviState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).)";

}  // namespace kelvox::indicators::trvi::docs
