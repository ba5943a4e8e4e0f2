// Docstring bodies of the vortex submodule (the binder puts the text
// signature in front of each).
#pragma once

namespace kelvox::indicators::vortex::docs {

// Text for the single-series call, used by the Binding as indicator_doc; the names it lists follow
// the Binding's inputs (high, low, close), option (period) and outputs (vi_up, vi_down, optional
// tr).
inline constexpr const char* indicator = R"(Calculate Vortex Indicator

The Vortex Indicator consists of two oscillators that capture positive and
negative trend movement. It uses true range and directional movement to
identify trend direction and strength.

Parameters:
- inputs: List of numpy arrays [high, low, close]
- options: List containing [period]
- optional_outputs: Optional list of booleans for additional outputs [tr]

Returns:
- Tuple of (outputs, state) where outputs is [vi_up, vi_down] + optional [tr])";

// Text for the multi-asset call, used by the Binding as assets_doc; each asset brings its own
// high, low and close arrays, and every asset is computed with the one period.
inline constexpr const char* simd_by_assets = R"(Calculate Vortex Indicator for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [high, low, close] arrays
- options: Vector containing [period] for the Vortex calculation
- optional_outputs: Optional list of booleans for additional outputs [tr]

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of Vortex results for each asset ([vi_up, vi_down] + optional [tr])
  - states: Vector of VortexState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).)";

}  // namespace kelvox::indicators::vortex::docs
