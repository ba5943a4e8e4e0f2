// VWMA's long docstrings.
#pragma once

namespace kelvox::indicators::vwma::docs {

// Python docstring for the multi-asset VWMA call, handed to the binder as Binding::assets_doc in
// vwma_py.cpp. Its per-asset order, close then volume, matches Binding::ins and the input indices
// VwmaDriver reads (0 for close, 1 for volume). Its single period option matches Binding::opts. As
// a raw string, its line breaks and indentation reach Python unchanged.
inline constexpr const char* simd_by_assets = R"(Calculate Volume Weighted Moving Average for multiple assets using SIMD operations

Processes several assets at once with SIMD (Single Instruction, Multiple Data)
operations for speed.

Volume Weighted Moving Average

Parameters:
    inputs: one [close, volume] pair of arrays per asset
    options: one value, [period]
    optional_outputs: optional list of booleans that selects outputs

Returns:
    A tuple (outputs, states): the VWMA results per asset, and one VwmaState
    per asset for continuing the computation.

Input Structure:
    inputs = [
        [close_1, volume_1],
        [close_2, volume_2],
        ...
    ]

Example:
    import kelvox as ke
    inputs = [[close_a, volume_a], [close_b, volume_b],
              [close_c, volume_c], [close_d, volume_d]]
    options = [20.0]
    outputs, states = ke.indicators.vwma.simd_by_assets(inputs, options, None)
    # outputs[0][0] is the VWMA of the first asset, states[0] continues it;
    # outputs[1][0] and states[1] belong to the second asset, and so on.

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::vwma::docs
