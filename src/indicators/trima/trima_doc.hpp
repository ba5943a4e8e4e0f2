// Docstrings of the trima submodule (the texts after each signature line; the
// other functions carry only their signature lines).
#pragma once

namespace kelvox::indicators::trima::docs {

// Python docstring for trima's multi-asset call. Its example follows the lane seed's output
// length: 20 inputs with period 5 give 20 - 5 + 1 = 16 values. For the series 1 to 20, the first
// symmetric window 1..5 averages to 3.0 and the last, 16..20, to 18.0.
inline constexpr const char* simd_by_assets = R"(Calculate Triangular Moving Average for multiple assets using SIMD operations

Processes several assets at once with SIMD operations: the series are packed into lanes and
advanced together, each getting exactly the values a single-series call gives.

The triangular moving average is a double-smoothed moving average that gives more weight to
the middle values of its window.

Parameters:
    inputs: one list per asset, holding the asset's real array
    options: [period], one value
    optional_outputs: an optional list of booleans (TRIMA has no optional outputs)

Returns:
    (outputs, states): per asset the list holding its TRIMA array, and per asset a TrimaState
    for continuing

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.arange(1.0, 21.0)], [np.arange(11.0, 31.0)],
    ...           [np.arange(21.0, 41.0)], [np.arange(31.0, 51.0)]]
    >>> outputs, states = ke.indicators.trima.simd_by_assets(inputs, [5.0], None)
    >>> outputs[0][0]  # asset 0 (1 to 20): 16 values, 3.0 to 18.0
    >>> states[3]      # asset 3 (31 to 50): its TrimaState, to continue with batch_indicator

Note:
    Only 2, 4, 8 or 16 assets are supported; other numbers of assets use indicator for each
    asset.)";

}  // namespace kelvox::indicators::trima::docs
