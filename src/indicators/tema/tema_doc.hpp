// Docstrings of the tema submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::tema::docs {

// With period 3 the seven inputs are exactly min_len(3) = 3 * 3 - 2, so n - 3p + 3 = 7 - 9 + 3
// gives the single TEMA value the example prints. Here optional_outputs lists [dema, ema] in the
// single-series order.
inline constexpr const char* indicator = R"(Triple Exponential Moving Average: computes the TEMA of one series and returns an (outputs, state) tuple.

Args:
    inputs: a list holding one array of real values
    options: a list holding just the period
    optional_outputs: booleans selecting the optional outputs: [dema, ema]

Returns:
    A tuple (outputs, state): the list of output arrays (TEMA, then DEMA and EMA where selected)
    and the TemaState for continuing.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [np.array([1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0])]
    >>> outputs, state = ke.indicators.tema.indicator(inputs, [3.0], None)
    >>> print(outputs[0])  # the shortest series for period 3 has 3 * 3 - 2 = 7 values
    [7.16796875])";

// The selection order stated here is the lane paths' reversed one (index 0 EMA, index 1 DEMA),
// while each asset's outputs keep the order [tema, dema, ema]. The example's 20 values at period 5
// pass min_len 13 and give 20 - 15 + 3 = 8 TEMA values per asset.
inline constexpr const char* simd_by_assets = R"(Calculate TEMA (Triple Exponential Moving Average) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 series at once: the series are packed into SIMD lanes and
smoothed together, each getting exactly the values a single-series call gives.

Parameters:
    inputs: a list of assets, each a list holding one array of real values
    options: [period], the single option
    optional_outputs: booleans; on this path index 0 selects EMA and index 1 selects DEMA

Returns:
    (outputs, states): one entry per asset, the list of output arrays (TEMA, then DEMA and EMA
    where selected) and the TemaState for continuing

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(20)] for _ in range(4)]
    >>> outputs, states = ke.indicators.tema.simd_by_assets(inputs, [5.0], None)

Note:
    Only 2, 4, 8 or 16 assets are accepted; for other counts call indicator once per asset.)";

// Continuing needs no warm-up: each new input yields one value per selected output, stepped on
// from the saved ema1, ema2 and ema3.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values

Returns:
    A list of output arrays: TEMA, then DEMA and EMA where selected, one value per new input)";

}  // namespace kelvox::indicators::tema::docs
