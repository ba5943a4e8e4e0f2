// Docstring bodies of the chaikinmf submodule (the binder puts the text
// signature in front of each).
#pragma once

namespace kelvox::indicators::chaikinmf::docs {

// Single-series docstring. Its input order (high, low, close, volume) is the order flow_volume and
// init_state read from Inputs<4>, and cmf is the only output.
inline constexpr const char* indicator = R"(Calculate ChaikinMF (Chaikin Money Flow)

The Chaikin Money Flow (CMF) is a volume-weighted average of accumulation
and distribution over a specified period.

Parameters:
- inputs: List of numpy arrays [high, low, close, volume]
- options: List containing [period]
- optional_outputs: Not used (ChaikinMF has no optional outputs)

Returns:
- Tuple of (outputs, state) where outputs is [cmf])";

// Multi-series docstring. It lists no optional outputs because both lane paths write only cmf.
inline constexpr const char* simd_by_assets =
    R"(Calculate ChaikinMF (Chaikin Money Flow) for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close, volume] arrays
- options: Vector containing [period] for the ChaikinMF calculation
- optional_outputs: Not used (ChaikinMF has no optional outputs)

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of ChaikinMF results for each asset
  - states: Vector of ChaikinmfState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).)";

// Docstring for continuing a saved state. It returns one cmf value per new bar, as batch_indicator
// allocates.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: Array of input arrays [high, low, close, volume]

Returns:
    List of output arrays (for ChaikinMF: [cmf]))";

}  // namespace kelvox::indicators::chaikinmf::docs
