// Docstrings of the mass submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::mass::docs {

// Text shown after the multi-asset signature. Its options vector holds the single period for mass.
// mass_py.cpp sets its own assets_doc to python::docs::standard_assets and not to this string.
inline constexpr const char* simd_by_assets = R"(Calculate MASS for multiple assets using SIMD operations

This function processes multiple assets simultaneously for improved performance
using SIMD (Single Instruction, Multiple Data) operations.

Parameters:
- inputs: Vector of asset inputs for MASS calculation
- options: Vector of options for MASS calculation
- optional_outputs: Optional list of booleans for additional outputs

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of MASS results for each asset
  - states: Vector of MassState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::mass::docs
