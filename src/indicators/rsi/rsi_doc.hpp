// Docstrings of the rsi submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::rsi::docs {

// The example's 20 prices with a period of 14 print 20 - 14 - 1 = 5 RSI values, the first
// belonging to price position 15, because positions 0 through 14 only seed the averages.
inline constexpr const char* indicator = R"(Relative Strength Index - returns (outputs, state) tuple, just as the computation itself returns them

Args:
    inputs: an array of input arrays; for RSI just one array of real values
    options: an array of options; for RSI just the period
    optional_outputs: an optional array of booleans selecting outputs (None for all)

Returns:
    A tuple (outputs, state):
        outputs: a list of arrays (RSI has one)
        state: an RsiState for continuing calculations

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> prices = np.array([44.0, 44.34, 44.09, 44.15, 43.61, 44.33, 44.83, 45.10, 45.42, 45.84,
    ...                    46.08, 45.89, 46.03, 45.61, 46.28, 46.28, 46.00, 46.03, 46.41, 46.22],
    ...                   dtype=np.float64)
    >>> inputs = [prices]
    >>> options = [14.0]
    >>> outputs, state = ke.indicators.rsi.indicator(inputs, options, None)
    >>> print(outputs[0]))";

// Each asset runs through the same step as the single-series call, so its line and its state match
// calling indicator on that asset alone. The example's four random walks of 20 values each give
// five values per asset with period 14.
inline constexpr const char* simd_by_assets = R"(Calculate RSI (Relative Strength Index) for multiple assets using SIMD operations

Processes several assets at once with SIMD operations: the assets are packed into lanes and advanced
together, each getting exactly the values a single-asset call gives.

RSI is a momentum oscillator between 0 and 100 that measures the speed and change of price
movements; it is used to spot overbought and oversold conditions.

Parameters:
    inputs: a list of assets, each holding its [real] array
    options: [period]
    optional_outputs: optional booleans for additional outputs (none available for RSI)

Returns:
    A tuple (outputs, states):
        outputs: one RSI line per asset
        states: one RsiState per asset for continuation

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> inputs = [[100.0 + np.cumsum(rng.normal(0.0, 1.0, 20))] for _ in range(4)]
    >>> outputs, states = ke.indicators.rsi.simd_by_assets(inputs, [14.0], None)

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts use the regular indicator function
    once per asset.)";

// A continuation yields one output per new value, with none dropped, because the held state
// already carries the averages and the last input. An empty array is refused as NotEnoughData and
// leaves the state unchanged.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: an array of input arrays; for RSI just one array of real values

Returns:
    A list of output arrays; for RSI just one array)";

}  // namespace kelvox::indicators::rsi::docs
