// Docstrings of the ema submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::ema::docs {

// The example uses alpha = 2 / (3 + 1) = 0.5 and warms up over 1, 2, 3 to 2.25. It then prints two
// values, 5 - 3: 2.25 * 0.5 + 0.5 * 4 = 3.125, then 3.125 * 0.5 + 0.5 * 5 = 4.0625.
inline constexpr const char* indicator = R"(Exponential Moving Average: computes the EMA of one series and returns an (outputs, state) tuple.

Args:
    inputs: a list holding one array of real values
    options: a list holding the period
    optional_outputs: booleans selecting optional outputs (EMA has none)

Returns:
    A tuple (outputs, state): the list of output arrays (EMA has one) and the EmaState for continuing.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]
    >>> outputs, state = ke.indicators.ema.indicator(inputs, [3.0], None)
    >>> print(outputs[0]))";

// In this example each asset has 30 values and period 21, so it gets 30 - 21 = 9 outputs. The
// claim of matching single-series values rests on the lanes taking the scalar step.
inline constexpr const char* simd_by_assets = R"(Calculate EMA (Exponential Moving Average) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and
smoothed together, each getting exactly the values a single-series call gives. The EMA smooths
each new value into the previous one with alpha = 2 / (period + 1).

Parameters:
    inputs: one list per asset, each holding one array of close values
    options: a list holding the period
    optional_outputs: booleans selecting optional outputs (EMA has none)

Returns:
    (outputs, states): the outputs per asset, and one EmaState per asset for continuing

Input Structure:
    inputs = [[close_1], [close_2], [close_3], [close_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(30)] for _ in range(4)]
    >>> outputs, states = ke.indicators.ema.simd_by_assets(inputs, [21.0], None)

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// The state already holds the warm-up, so every new value yields one output here. An empty list is
// NotEnoughData, and the state is left as it was.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values

Returns:
    A list holding one output array, one value per new input)";

}  // namespace kelvox::indicators::ema::docs
