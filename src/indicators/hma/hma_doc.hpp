// HMA's long docstrings.
#pragma once

namespace kelvox::indicators::hma::docs {

// The by-assets docstring: one period option, no optional outputs, one state per asset returned
// for continuing, and a note that only 2, 4, 8 or 16 assets are taken, otherwise indicator is
// called per asset.
inline constexpr const char* simd_by_assets = R"(Calculate Hull Moving Average for multiple assets at once using SIMD operations.

Parameters:
    inputs: one list per asset holding its one input array (real)
    options: one value, [period]
    optional_outputs: optional list of booleans (HMA has no optional outputs)

Returns:
    A tuple (outputs, states): the HMA output arrays per asset, and one
    HmaState per asset for continuing the computation.

Note: This function only supports 2, 4, 8, or 16 assets.
For other numbers of assets, call indicator for each asset individually.)";

}  // namespace kelvox::indicators::hma::docs
