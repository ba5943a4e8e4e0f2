// Docstrings of the trix submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::trix::docs {

// Docstring of the single-series call. The outputs list TRIX first, then the selected optional
// outputs in the order tema, dema, ema, matching the optional flags.
inline constexpr const char* indicator = R"(Calculate TRIX (Triple Exponential Oscillator)

TRIX is a momentum oscillator that displays the percent rate of change of a triple
exponentially smoothed moving average.

Args:
    inputs: list of numpy arrays [real]
    options: list containing [period]
    optional_outputs: optional list of booleans for additional outputs [tema, dema, ema]

Returns:
    Tuple of (outputs, state) where outputs is [trix_line] + optional outputs)";

// Docstring of the multi-asset call. Each asset supplies one real array, all assets share the one
// period, and the returned states are in asset order.
inline constexpr const char* simd_by_assets = R"(Calculate Triple Exponential Oscillator for multiple assets using SIMD operations

Processes several assets at once. TRIX is a momentum oscillator that displays the percent
rate of change of a triple exponentially smoothed moving average.

Parameters:
    inputs: vector of asset inputs, each asset holding its [real] arrays
    options: vector with 1 option [period]
    optional_outputs: optional list of booleans selecting the outputs [tema, dema, ema]

Returns:
    A tuple (outputs, states): the TRIX results of each asset, and one TrixState per asset
    for continuing the calculation

Input Structure:
    inputs = [
        [real_1],
        [real_2],
        ...
    ]

Example:
    import numpy as np
    import kelvox as ke
    rng = np.random.default_rng(0)
    inputs = [[100 + np.cumsum(rng.normal(size=30))] for _ in range(4)]
    outputs, states = ke.indicators.trix.simd_by_assets(inputs, [14.0], None)
    # outputs[i] and states[i] belong to asset i.

Note: Only 2, 4, 8, or 16 assets are supported.
For other numbers of assets, use indicator for each asset.)";

// Docstring of the continuation. Each call takes new values and returns, per new input, one TRIX
// value and one value in each optional output chosen at the start.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: array of input arrays [real]

Returns:
    List of output arrays [trix] + optional outputs [tema, dema, ema])";

}  // namespace kelvox::indicators::trix::docs
