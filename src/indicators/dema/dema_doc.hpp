// Docstrings of the dema submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::dema::docs {

// Text shown after the signature of the single-series call. The outputs it lists follow
// Continuation's order, DEMA first and then EMA. The state it returns is the pair of running EMAs
// that batch_indicator carries on from.
inline constexpr const char* indicator = R"(Calculate DEMA (Double Exponential Moving Average)

DEMA is a faster-responding moving average with less lag than an EMA of the same period:
two EMAs are chained with one smoothing factor and the result is 2 * EMA1 - EMA2.

Args:
    inputs: [real], a list holding one array of real values
    options: [period], a list holding the period
    optional_outputs: [ema], booleans selecting the optional outputs

Returns:
    A tuple (outputs, state): outputs is the list of arrays, the DEMA line followed by the
    selected optional outputs (the EMA line); state is the DemaState for continuing.)";

// The example's numbers: 50 values per asset meet min_len(21) = 2 * 21 - 1 = 41. Each asset then
// gets 50 - 42 + 2 = 10 DEMA values, and 50 - 21 = 29 EMA values when ema is selected.
inline constexpr const char* simd_by_assets = R"(Calculate DEMA (Double Exponential Moving Average) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and
smoothed together, each getting exactly the values a single-series call gives. Series of
different lengths are aligned at their newest values.

Parameters:
    inputs: one list per asset, each holding the asset's [close] array
    options: [period], a list holding the period
    optional_outputs: [ema], booleans selecting the optional outputs

Returns:
    (outputs, states): per asset the list of output arrays (DEMA, then EMA if selected), and one
    DemaState per asset for continuing

Input Structure:
    inputs = [[close_1], [close_2], [close_3], [close_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(50)] for _ in range(4)]  # period 21 needs 2 * 21 - 1 = 41 values
    >>> outputs, states = ke.indicators.dema.simd_by_assets(inputs, [21.0], None)

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// Text for continuing a stored state. Each new input yields exactly one value per returned output,
// because Continuation steps both EMAs once per value.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: [real], a list holding one array of new real values

Returns:
    The list of output arrays: [dema] plus the selected optional outputs [ema], one value per new input)";

}  // namespace kelvox::indicators::dema::docs
