// Docstrings of the wma submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::wma::docs {

// With period 3, the sums are seeded from [1, 2, 3], but that window itself gives no output. The
// two values shown come from the windows ending at 4 and 5: (2 + 6 + 12)/6 and (3 + 8 + 15)/6.
inline constexpr const char* indicator = R"(Weighted Moving Average: computes the WMA of one series and returns an (outputs, state) pair.

Args:
    inputs: a list holding one array of real values
    options: a list holding the period
    optional_outputs: an optional list of flags selecting optional outputs ([True] adds sma,
        the plain mean of the same window)

Returns:
    A tuple (outputs, state): outputs is a list of arrays, state a WmaState for continuing
    calculations.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0])]
    >>> outputs, state = ke.indicators.wma.indicator(inputs, [3.0], None)
    >>> print(outputs[0])
    [3.33333333 4.33333333])";

// A series of n_i values gets n_i - period outputs per array, so the series may differ in length.
// Each series still needs at least period + 1 values.
inline constexpr const char* simd_by_assets = R"(Calculate WMA (Weighted Moving Average) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once, packed into SIMD lanes; each series gets
exactly the values a single-series call gives.

Parameters:
    inputs: one list per asset, each holding one [real] array
    options: a list with one value, the period
    optional_outputs: an optional list of flags selecting optional outputs ([True] adds sma)

Returns:
    A tuple (outputs, states): the outputs per asset, and a list of WmaState objects for
    continuing calculations

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(50)] for _ in range(4)]
    >>> outputs, states = ke.indicators.wma.simd_by_assets(inputs, [10.0], None)

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

// The period and the selection of the sma output come from the state being continued. Each new
// value enters the window and pushes out the value period positions before it, so the first output
// follows directly on the previous call's last one.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values

Returns:
    A list of output arrays, one value per new input in each)";

}  // namespace kelvox::indicators::wma::docs
