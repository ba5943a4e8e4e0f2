// Docstrings of the apo submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::apo::docs {

// Docstring of apo's by-assets entry point. fast_period is the short period and slow_period the
// long one, which must be larger and must truncate to a different period. In the example, 30
// closes with a long period of 26 give 30 - 26 + 1 = 5 APO values per asset, the first at position
// 25.
inline constexpr const char* simd_by_assets = R"(Absolute Price Oscillator over several assets at once.

APO is the difference between a fast and a slow exponential moving average
of the price, given as an absolute value rather than a percentage; it helps
to spot trend changes and shifts of momentum.

Args:
    inputs: one list per asset, each holding one array of close prices
    options: [fast_period, slow_period], shared by every asset
    optional_outputs: booleans selecting short_ema and long_ema

Returns:
    A tuple (outputs, states): per asset the list of its output arrays, and
    per asset an ApoState for continuing the calculation.

The nesting of inputs: [[close_0], [close_1], ...].

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> closes = [[np.linspace(1.0, 30.0, 30)] for _ in range(4)]
    >>> outputs, states = ke.indicators.apo.simd_by_assets(closes, [12.0, 26.0])

Only 2, 4, 8 or 16 assets are accepted; compute other counts asset by asset
with indicator().)";

}  // namespace kelvox::indicators::apo::docs
