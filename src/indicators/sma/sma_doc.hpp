// Docstrings of the sma submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::sma::docs {

// Worked example by the code's rule: the warm-up sum of 1, 2, 3 is 6 and is not emitted; the steps
// then add 4 - 1 and 5 - 2, giving sums 9 and 12 and means 3.0 and 4.0. Five inputs with period 3
// therefore give the two outputs shown.
inline constexpr const char* indicator = R"(Simple Moving Average: computes the SMA of one series and returns an (outputs, state) tuple.

Args:
    inputs: a list holding one array of real values
    options: a list holding the period
    optional_outputs: booleans selecting optional outputs (SMA has none)

Returns:
    A tuple (outputs, state): the list of output arrays (SMA has one) and the SmaState for continuing.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]
    >>> outputs, state = ke.indicators.sma.indicator(inputs, [3.0], None)
    >>> print(outputs[0])
    [3. 4.])";

// Each asset follows the single-series length rule of n - period outputs. In the ten-value example
// with period 3, every asset gets seven outputs and a state holding its last three inputs.
inline constexpr const char* simd_by_assets = R"(Calculate SMA (Simple Moving Average) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and
advanced together, each getting exactly the values a single-series call gives. The SMA is the
mean of the last `period` values.

Parameters:
    inputs: one list per asset, each holding one array of real values
    options: a list holding the period
    optional_outputs: booleans selecting optional outputs (SMA has none)

Returns:
    (outputs, states): the outputs per asset, and one SmaState per asset for continuing

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(10)] for _ in range(4)]
    >>> outputs, states = ke.indicators.sma.simd_by_assets(inputs, [3.0], None)

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// One output per new value, continuing the running sum stored in the state. An empty array is
// NotEnoughData, and the state is left as it was.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values

Returns:
    The list of output arrays (SMA has one), one value per new input)";

}  // namespace kelvox::indicators::sma::docs
