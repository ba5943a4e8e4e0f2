// Docstring bodies of the adosc submodule (the binder puts the text signature
// in front of each); simd_by_assets and simd_by_options have one.
#pragma once

namespace kelvox::indicators::adosc::docs {

// In the example each asset has 15 bars and a long period of 10, so it yields 15 - 10 + 1 = 6
// adosc values, the first at bar 9; high and low sit one above and one below close, so every bar's
// range is 2.
inline constexpr const char* simd_by_assets = R"(Calculate ADOSC (Chaikin A/D Oscillator) for multiple assets using SIMD operations

Processes several assets at once for speed. The oscillator is the difference of two
exponential moving averages of different periods of the accumulation/distribution line,
so it oscillates around zero.

Args:
    inputs: one list [high, low, close, volume] of arrays per asset
    options: [fast_period, slow_period], the two EMA periods
    optional_outputs: an optional list of booleans selecting short_ema, long_ema and ad

Returns:
    A tuple (outputs, states): per asset its list of results, and one AdoscState per
    asset for continuing, both in the order given.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> rng = np.random.default_rng(0)
    >>> assets = []
    >>> for _ in range(4):
    ...     close = 100 + rng.standard_normal(15).cumsum()
    ...     assets.append([close + 1.0, close - 1.0, close, np.full(15, 1000.0)])
    >>> outputs, states = ke.indicators.adosc.simd_by_assets(assets, [3.0, 10.0])
    >>> len(outputs), len(outputs[0][0])
    (4, 6)

Only 2, 4, 8 or 16 assets are supported; for other counts call indicator once per asset.)";

// Each option set is its own run over the shared series, so the lengths follow each set's long
// period: n - L + 1 adosc values each.
inline constexpr const char* simd_by_options = R"(Calculate ADOSC (Chaikin A/D Oscillator) for a single asset with multiple options using SIMD

Args:
    inputs: the list of arrays [high, low, close, volume]
    options: a list of option arrays, each [fast_period, slow_period]
    optional_outputs: an optional list of booleans for the additional outputs
        short_ema, long_ema and ad

Returns:
    A tuple (outputs, states): the results of each option set, and one AdoscState per
    option set, both in the order given.)";

}  // namespace kelvox::indicators::adosc::docs
