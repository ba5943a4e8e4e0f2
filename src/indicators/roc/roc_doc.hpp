// Docstring bodies of the roc submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::roc::docs {

// Docstring of roc's `indicator`. Its example runs period 2 over three values, so count is 3 - 2 =
// 1. The single rate is (105 - 100) / denominator(100) = 5 / 100 = 0.05. Passing [True] selects
// optional output 0, which `Pairs` routes to the momentum array.
inline constexpr const char* indicator = R"(Calculate ROC (Rate of Change)

The change of the series over `period` positions relative to the older value,
(x[t] - x[t - period]) / x[t - period], as a plain ratio (a rise from 100 to 105 gives 0.05).
An older value below the double epsilon (zero or negative) divides by the epsilon instead.

Args:
    inputs: a list holding one array of real values
    options: a list holding the period (at least 1)
    optional_outputs: [True] also returns the momentum x[t] - x[t - period]

Returns:
    A tuple (outputs, state): outputs is [roc] or [roc, mom], each of len(real) - period
    values, and state a RocState that continues the series.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> (roc,), state = ke.indicators.roc.indicator([np.array([100.0, 102.0, 105.0])], [2.0])
    >>> roc.tolist()
    [0.05])";

// Docstring of roc's multi-asset entry point, reached through the binding's `assets_doc`. One
// period applies to every asset. In the example, 30 values with period 10 give 30 - 10 = 20 rates
// per asset.
inline constexpr const char* simd_by_assets =
    R"(Calculate ROC (Rate of Change) for multiple assets using SIMD operations

Runs one period over several assets at once; each asset's series may have a length of
its own and gets exactly the values a single-series call gives.

Args:
    inputs: one list [real] per asset
    options: a list holding the period, shared by all assets
    optional_outputs: [True] also returns each asset's momentum

Returns:
    A tuple (outputs, states): the list of output arrays of each asset ([roc] or
    [roc, mom]) and the list of RocState objects, one per asset, in the order given.

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[100 + np.random.rand(30)] for _ in range(4)]
    >>> outputs, states = ke.indicators.roc.simd_by_assets(inputs, [10.0])

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// Docstring of the continuation. Each new input yields one rate, computed from the stored window
// of the last `period` values. An empty input is NotEnoughData and leaves the state unchanged.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values
    optional_outputs: [True] also returns the momentum of the new values

Returns:
    The list of output arrays ([roc] or [roc, mom]), one value per new input)";

}  // namespace kelvox::indicators::roc::docs
