// AO's long docstrings.
#pragma once

namespace kelvox::indicators::ao::docs {

// Docstring of the by-assets entry point, handed to the binder as Binding::assets_doc. It has to
// agree with ao.hpp: high and low as inputs, no options, and the selection booleans in the order
// short_sma, long_sma, medprice. In the example each asset has 40 bars, so ao holds 40 - 34 = 6
// values; a series needs at least 35 bars.
inline constexpr const char* simd_by_assets = R"(Calculate AO (Awesome Oscillator) for multiple assets using SIMD operations

Processes several assets at once with SIMD (Single Instruction, Multiple
Data) operations for speed.

AO is a momentum indicator: the difference between a 5-period and a
34-period simple moving average of the midpoint price. It helps to find
trend changes and shifts of momentum.

Parameters:
    inputs: one list [high, low] of arrays per asset
    options: an empty list (AO takes no options)
    optional_outputs: optional list of booleans selecting the additional
        outputs (short_sma, long_sma, medprice)

Returns:
    A tuple (outputs, states): the outputs of each asset, and the list of
    AoState objects that continue the computations.

Input Structure:
    inputs = [
        [high_1, low_1],
        [high_2, low_2],
        ...
    ]

Example:
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = []
    for _ in range(4):
        mid = 100 + np.cumsum(rng.normal(size=40))
        inputs.append([mid + 1.0, mid - 1.0])
    outputs, states = ke.indicators.ao.simd_by_assets(inputs, [], None)
    # outputs[k][0] is the AO of asset k, states[k] continues it.

Note: Only 2, 4, 8, or 16 assets are supported.
For other numbers of assets, call indicator once per asset.)";

}  // namespace kelvox::indicators::ao::docs
