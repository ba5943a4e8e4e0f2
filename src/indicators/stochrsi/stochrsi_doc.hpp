// Docstrings of the stochrsi submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::stochrsi::docs {

// Help text of the single-series call: a boolean list selects the optional rsi, which follows the
// stochrsi line in the outputs.
inline constexpr const char* indicator = R"(Calculate STOCHRSI (Stochastic RSI)

A momentum oscillator that applies the stochastic formula to RSI values
instead of prices.

Parameters:
- inputs: List of numpy arrays [real]
- options: List containing [period]
- optional_outputs: Optional list of booleans for the additional output [rsi]

Returns:
- Tuple of (outputs, state) where outputs is [stochrsi_line] + optional outputs)";

// Help text of the multi-asset call. The example's four shifted ramps have 30 points each, more
// than the shortest series of 2 * 14 + 1 = 29 for period 14. The period is shared by all assets.
inline constexpr const char* simd_by_assets = R"(Calculate the stochastic RSI for several assets at once with SIMD operations.

Args:
    inputs: one list [real] per asset
    options: [period]
    optional_outputs: an optional list of booleans selecting [rsi]

Returns:
    A tuple (outputs, states): one result list and one StochrsiState per asset.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> prices = [[np.linspace(1.0, 30.0, 30) + k] for k in range(4)]
    >>> outputs, states = ke.indicators.stochrsi.simd_by_assets(prices, [14.0])

Only 2, 4, 8 or 16 assets are accepted; for other counts call indicator()
per asset.)";

}  // namespace kelvox::indicators::stochrsi::docs
