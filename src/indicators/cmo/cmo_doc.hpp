// Docstrings of the cmo submodule (the texts after each signature line).
// Only simd_by_assets has one; the other callables carry their text
// signatures alone.
#pragma once

namespace kelvox::indicators::cmo::docs {

// The raw string keeps the docstring's blank lines and indentation as written. Its example builds
// four assets of 20 closes and uses period 14. By the n - p - 1 rule of `indicator`, that gives
// each asset 20 - 14 - 1 = 5 CMO values.
inline constexpr const char* simd_by_assets = R"(Calculate CMO (Chande Momentum Oscillator) for multiple assets using SIMD operations

Processes several assets at once with SIMD operations: the assets are packed into lanes and advanced
together, each getting exactly the values a single-asset call gives.

CMO compares the sum of recent gains with the sum of recent losses over a period; it ranges from
-100 to +100.

Parameters:
    inputs: one list per asset, holding that asset's close array
    options: [period]
    optional_outputs: a list of booleans (none available for CMO)

Returns:
    A tuple (outputs, states):
        outputs: one CMO line per asset
        states: one CmoState per asset for continuing calculations

Input Structure:
    inputs = [[close_1], [close_2], [close_3], [close_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> inputs = [[100.0 + np.cumsum(rng.normal(0.0, 1.0, 20))] for _ in range(4)]
    >>> outputs, states = ke.indicators.cmo.simd_by_assets(inputs, [14.0], None)
    >>> # outputs[0] and states[0] belong to the first asset, and so on

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

}  // namespace kelvox::indicators::cmo::docs
