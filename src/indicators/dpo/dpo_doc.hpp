// DPO's long docstrings.
#pragma once

namespace kelvox::indicators::dpo::docs {

// Bound as the docstring of simd_by_assets through Binding::assets_doc in dpo_py.cpp. Its
// parameter list matches the code: one input array per asset, an options list holding only the
// period, and index 0 of optional_outputs selecting sma, the single optional output that DpoKernel
// writes when Sma is set. The 2, 4, 8 or 16 asset limit is stated here in the text.
inline constexpr const char* simd_by_assets = R"(Calculate DPO (Detrended Price Oscillator) for multiple assets using SIMD operations

Processes several assets at once with SIMD operations for speed.

DPO removes the trend from prices to make cycles easier to see, by comparing
a price from some periods ago with a moving average.

Parameters:
    inputs: one list holding the asset's close array per asset
    options: the list [period]
    optional_outputs: optional list of booleans; True at index 0 selects sma

Returns:
    A tuple (outputs, states): per asset its dpo array and, when selected,
    its sma array; and the list of DpoState objects that continue the
    computations.

Input Structure:
    inputs = [
        [close_1],
        [close_2],
        ...
    ]

Example:
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = [[100 + np.cumsum(rng.normal(size=30))] for _ in range(4)]
    outputs, states = ke.indicators.dpo.simd_by_assets(inputs, [20.0], None)
    # outputs[k][0] is the DPO of asset k, states[k] continues it.

Note: Only 2, 4, 8, or 16 assets are supported.
For other numbers of assets, call indicator once per asset.)";

}  // namespace kelvox::indicators::dpo::docs
