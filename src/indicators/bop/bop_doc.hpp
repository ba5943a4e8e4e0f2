// BOP's long docstrings.
#pragma once

namespace kelvox::indicators::bop::docs {

// Docstring of the multi-asset entry point. The stated range of -1 to +1 holds when open and close
// lie within the bar's low and high, because Formula divides the body by the range, floored at the
// double epsilon. In the example, high is max(open, close) + 1 and low is min(open, close) - 1, so
// every range is at least 2 and the floor never applies. The options list is empty because BOP
// takes none.
inline constexpr const char* simd_by_assets = R"(Calculate BOP (Balance of Power) for multiple assets using SIMD operations

Processes several assets at once with SIMD operations for performance.

The Balance of Power measures the strength of buyers against sellers by
their ability to push prices to extreme levels. It oscillates between -1 and
+1: positive values show buying pressure, negative values selling pressure.

Parameters:
    inputs: one list [open, high, low, close] per asset
    options: an empty list (BOP needs no options)
    optional_outputs: optional list of booleans (BOP has no optional outputs)

Returns:
    A tuple (outputs, states): one BOP line per asset, and the list of
    BopState objects that continue the computations.

Input Structure:
    inputs = [
        [open_1, high_1, low_1, close_1],
        [open_2, high_2, low_2, close_2],
        ...
    ]

Example:
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = []
    for _ in range(4):
        close = 100 + np.cumsum(rng.normal(size=10))
        open_ = close + rng.normal(size=10) * 0.5
        high = np.maximum(open_, close) + 1.0
        low = np.minimum(open_, close) - 1.0
        inputs.append([open_, high, low, close])
    outputs, states = ke.indicators.bop.simd_by_assets(inputs, [], None)
    # outputs[k][0] is the BOP line of asset k, states[k] continues it.

Note: Only 2, 4, 8, or 16 assets are supported.
For other numbers of assets, call indicator once per asset.)";

}  // namespace kelvox::indicators::bop::docs
