// QSTICK's long docstrings.
#pragma once

namespace kelvox::indicators::qstick::docs {

// The Python docstring for qstick's `simd_by_assets`, reached through the binding's `assets_doc`.
// In its example, each asset has 20 bars and period 14, so `compute` gives 20 - 14 = 6 QSTICK
// values per asset along with one state per asset. Only this entry point gets text beyond its
// signature.
inline constexpr const char* simd_by_assets = R"(Calculate QSTICK (Qstick) for multiple assets using SIMD operations

Processes several assets at once with SIMD operations for performance.

QSTICK tries to quantify buying and selling pressure from the relation
between the opening and closing prices over a given period.

Parameters:
    inputs: one list [open, close] per asset
    options: the list [period]
    optional_outputs: optional list of booleans (QSTICK has no optional outputs)

Returns:
    A tuple (outputs, states): one QSTICK line per asset, and the list of
    QstickState objects that continue the computations.

Input Structure:
    inputs = [
        [open_1, close_1],
        [open_2, close_2],
        ...
    ]

Example:
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = []
    for _ in range(4):
        close = 100 + np.cumsum(rng.normal(size=20))
        open_ = close + rng.normal(size=20) * 0.5
        inputs.append([open_, close])
    outputs, states = ke.indicators.qstick.simd_by_assets(inputs, [14], None)  # a 14-period QSTICK
    # outputs[k] and states[k] belong to asset k + 1.

Note: Only 2, 4, 8, or 16 assets are supported.
For other numbers of assets, call indicator once per asset.)";

}  // namespace kelvox::indicators::qstick::docs
