// Docstring bodies of the stoch submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::stoch::docs {

// Text of the single-series call: the options are read as floats in the order k_period,
// k_slow_period, d_period. optional_outputs takes only None because both lines are always
// computed, and the example unpacks the two lines before the state.
inline constexpr const char* indicator = R"(Calculate STOCH (Stochastic Oscillator)

Places each close in the range between the lowest low and the highest high of the last
k_period bars, in percent; %K is the mean of the last k_slow such values and %D the mean
of the last d_period %K values.

Args:
    inputs: the three input arrays [high, low, close]
    options: [k_period, k_slow_period, d_period]
    optional_outputs: None for all (both lines are always returned)

Returns:
    A tuple (outputs, state): outputs holds the two arrays [%K, %D], and state is a
    StochState for continuing the calculation.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> close = 100 + np.cumsum(np.random.randn(40))
    >>> high, low = close + 1.0, close - 1.0
    >>> (k, d), state = ke.indicators.stoch.indicator([high, low, close], [14.0, 3.0, 3.0]))";

// Text of the multi-asset call: inputs nest one [high, low, close] list per asset, one options
// list applies to every asset, and the states come back in asset order. The note points any other
// asset count to indicator.
inline constexpr const char* simd_by_assets = R"(Calculate Stochastic Oscillator for multiple assets using SIMD operations

The stochastic oscillator compares each closing price with the price range over a period;
it has two lines, %K and %D.

Args:
    inputs: one list [high, low, close] per asset
    options: [k_period, k_slow_period, d_period], shared by all assets
    optional_outputs: None for all (both lines are always returned)

Returns:
    A tuple (outputs, states): per asset the list [%K, %D], and one StochState per asset,
    in the order given.

Input Structure:
    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2], ...]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> closes = [100 + np.cumsum(np.random.randn(20)) for _ in range(4)]
    >>> inputs = [[c + 1.0, c - 1.0, c] for c in closes]
    >>> outputs, states = ke.indicators.stoch.simd_by_assets(inputs, [5.0, 3.0, 3.0])

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

// Text of the continuation call on a saved state, written as an escaped ordinary literal rather
// than a raw one; it takes the same three arrays and gives the two lines.
inline constexpr const char* batch_indicator = "Continue calculation with new data\n\nArgs:\n    inputs: Array of input arrays "
                                               "(for STOCH: [high, low, close] arrays)\n\nReturns:\n    List of output "
                                               "arrays (for STOCH: [%K, %D])";

}  // namespace kelvox::indicators::stoch::docs
