// Docstrings of the medprice submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::medprice::docs {

// Help text for the by-assets entry point, which handles 2, 4, 8 or 16 assets per call; any other
// count must go through the single-asset function once per asset.
inline constexpr const char* simd_by_assets = R"(Calculate MEDPRICE for multiple assets using SIMD operations

This function processes multiple assets simultaneously using SIMD (Single Instruction, Multiple Data)
operations.

Parameters:
    inputs: vector of asset inputs
    options: vector of options
    optional_outputs: optional list of booleans

Returns:
    outputs per asset and MedpriceState objects

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::medprice::docs
