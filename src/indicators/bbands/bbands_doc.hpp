// Docstring bodies of the bbands submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::bbands::docs {

// The example's 25 values with period 20 give 25 - 20 = 5 values per band, because the seed window
// produces none.
inline constexpr const char* indicator = R"(Calculate BBANDS (Bollinger Bands)

The middle band is the mean of the last `period` values; the upper and lower bands lie
`std_dev` population standard deviations above and below it.

Args:
    inputs: a list holding one array of real values
    options: [period, std_dev]
    optional_outputs: an optional list of booleans (None for all)

Returns:
    A tuple (outputs, state): outputs holds three arrays, the lower, middle and upper band,
    and state is a BbandsState for continuing the calculation.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> real = np.linspace(1.0, 25.0, 25)  # period 20 needs at least 21 values
    >>> (lower, middle, upper), state = ke.indicators.bbands.indicator([real], [20.0, 2.0], None)
    >>> len(middle)
    5)";

// All assets share one option pair, and outputs and states follow the input order. Only the lane
// counts 2, 4, 8 or 16 are accepted.
inline constexpr const char* simd_by_assets = R"(Calculate BBANDS for multiple assets using SIMD operations

Args:
    inputs: one list [real] per asset
    options: [period, std_dev], shared by all assets
    optional_outputs: an optional list of booleans (None for all)

Returns:
    A tuple (outputs, states): per asset the three bands [lower, middle, upper], and one
    BbandsState per asset, in the order given.

Note:
    Only 2, 4, 8 or 16 assets are supported; for other counts call indicator for each asset.)";

// Unlike indicator, every new value yields one value per band, because the stored window already
// holds the history.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list holding one array of new real values

Returns:
    The list [lower_band, middle_band, upper_band], one value each per new input.)";

}  // namespace kelvox::indicators::bbands::docs
