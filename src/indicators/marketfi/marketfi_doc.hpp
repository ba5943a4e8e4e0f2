// Docstrings of the marketfi submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::marketfi::docs {

// Text shown after the multi-asset signature. It lists each asset's arrays as [high, low, volume],
// the order in which Formula::value reads x[0], x[1] and x[2], and it asks for an empty options
// list.
inline constexpr const char* simd_by_assets = R"(Calculate MARKETFI (Market Facilitation Index) for multiple assets using SIMD operations

Processes several assets at once for speed.

Args:
    inputs: one list [high, low, volume] of arrays per asset
    options: an empty list (MARKETFI has no options)
    optional_outputs: an optional list of booleans (MARKETFI has no optional outputs)

Returns:
    A tuple (outputs, states): per asset the list holding its MARKETFI values, and one
    MarketfiState per asset, both in the order given.

Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::marketfi::docs
