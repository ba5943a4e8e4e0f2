// Docstrings of the vidya submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::vidya::docs {

// The text is kept as written, so its line breaks and indentation become the docstring. Its
// options line follows the order Options::parse reads them in: o[0] is the short period, o[1] the
// long period and o[2] alpha.
inline constexpr const char* simd_by_assets = R"(Calculate VIDYA (Variable Index Dynamic Average) for multiple assets using SIMD operations

This function processes several assets at once, one SIMD lane per asset.

Parameters:
- inputs: Vector of asset inputs, where each asset contains [real] arrays
- options: Vector containing [short_period, long_period, alpha], shared by all assets
- optional_outputs: Optional list of booleans selecting short_sma, long_sma, short_stddev, long_stddev

Returns:
- Tuple of (outputs, states) where:
  - outputs: Vector of results for each asset: its VIDYA values, followed by the selected optional outputs
  - states: Vector of VidyaState objects for continuing calculations

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::vidya::docs
