// VOSC's long docstrings.
#pragma once

namespace kelvox::indicators::vosc::docs {

// Python docstring for the multi-asset call, handed to the binder as Binding::assets_doc in
// vosc_py.cpp. Its layout of one volume array per asset matches Binding::ins, and its option order
// (short_period, then long_period) matches Binding::opts, so the text must change with them. As a
// raw string literal, its line breaks and indentation reach Python exactly as written here.
inline constexpr const char* simd_by_assets = R"(Calculate Volume Oscillator for multiple assets using SIMD operations

Processes multiple assets simultaneously for improved performance using
SIMD (Single Instruction, Multiple Data) operations.

Volume Oscillator

Parameters:
    inputs: vector of asset inputs, each asset holding its [real] arrays
    options: vector with 2 options [short_period, long_period]
    optional_outputs: optional list of booleans for selecting outputs

Returns:
    A tuple (outputs, states): outputs holds the VOSC results of each asset,
    states the VoscState objects for continuing calculations.

Input Structure:
    ```
    inputs = [
        [volume_1],
        [volume_2],
        ...
    ]
    ```

Example:
    ```
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = [[rng.uniform(1e3, 1e5, 100)] for _ in range(4)]
    options = [12.0, 26.0]
    outputs, states = ke.indicators.vosc.simd_by_assets(inputs, options, None)
    # outputs[i] and states[i] belong to asset i.
    ```

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::vosc::docs
