// Docstring bodies of the willr submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::willr::docs {

// Optional outputs are flagged by position in the binder's order, min first and max second, so
// selecting only max needs the leading False.
inline constexpr const char* indicator = R"(Calculate WILLR (Williams %R)

Williams %R is a momentum indicator that measures overbought and oversold levels: where
each close stands below the highest high of the last `period` bars, relative to the range
down to their lowest low.

Args:
    inputs: a list of three arrays [high, low, close]
    options: a list holding the period
    optional_outputs: [True] adds the window's lowest low (min), [False, True] its highest
        high (max), [True, True] both

Returns:
    A tuple of (outputs, state): outputs is [willr] followed by the selected min and max, and
    state a WillrState that continues the series.)";

// Each asset is run through the same single-series computation that indicator uses, so the values
// match exactly even when the asset lengths differ. The period is read once and applies to every
// asset.
inline constexpr const char* simd_by_assets = R"(Calculate Williams %R for multiple assets using SIMD operations

Runs one period over several assets at once; each asset's series may have a length of
its own and gets exactly the values a single-series call gives.

Args:
    inputs: one list [high, low, close] per asset
    options: a list holding the period, shared by all assets
    optional_outputs: as for indicator ([True, True] adds min and max)

Returns:
    A tuple (outputs, states): the list of output arrays of each asset and the list of
    WillrState objects, one per asset, in the order given.

Input Structure:
    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2]]

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// Takes no options argument. The state it is called on carries the series begun by indicator or
// simd_by_assets, and the new bars continue that series.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: the input arrays [high, low, close] of the new bars
    optional_outputs: as for indicator

Returns:
    The list of output arrays [willr] (with min and max when selected), one value per new bar.)";

}  // namespace kelvox::indicators::willr::docs
