// Docstrings of the macd submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::macd::docs {

// The example's lengths follow the header's counts. With n = 40, l = 26 and g = 9, the line has 40
// - 26 + 1 = 15 values, and signal and histogram have 40 - 26 - 9 + 2 = 7. The minimum of 34 is 26
// + 9 - 1.
inline constexpr const char* indicator = R"(Moving Average Convergence Divergence: computes MACD over one series and returns an (outputs, state) tuple.

Args:
    inputs: a list holding one array of real values
    options: [short_period, long_period, signal_period]
    optional_outputs: an optional list of booleans selecting short_ema and long_ema

Returns:
    A tuple (outputs, state): the list of the outputs macd_line, signal_line
    and histogram, and a MacdState for continuing the calculation.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [np.linspace(1.0, 40.0, 40)]  # (12, 26, 9) needs at least 34 values
    >>> outputs, state = ke.indicators.macd.indicator(inputs, [12.0, 26.0, 9.0], None)
    >>> [len(o) for o in outputs]
    [15, 7, 7])";

// Docstring of the continuing call, which takes only the new inputs.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: Array of input arrays (for MACD: just one array of real values)

Returns:
    List of output arrays (for MACD: macd_line, signal_line, histogram))";

}  // namespace kelvox::indicators::macd::docs
