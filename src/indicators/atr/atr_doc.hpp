// Docstring bodies of the atr submodule (the binder puts the text signature
// in front of each).
#pragma once

namespace kelvox::indicators::atr::docs {

// Body of the single-series ATR docstring. Its example traces as follows. The seed over bars 0 to
// 2 has true ranges 2, 3 and 1, with a mean of 2. Bar 3 (high 13, low 10, previous close 10.5) has
// a true range of 3, so 2 * 2/3 + 3 * 1/3 gives 2.333.... Bar 4 has a true range of 1.5 and gives
// 2.0555.... The tr list starts at bar 1, so it holds 3, 1, 3, 1.5.
inline constexpr const char* indicator = R"(Average True Range (ATR): Wilder's smoothing of the true range of high, low and close bars.

The true range of a bar is the largest of high - low, |high - previous close| and
|low - previous close|. The first ATR value (bar `period`) smooths the mean true range of
the first `period` bars with the true range of that bar.

Args:
    inputs: a list of three arrays [high, low, close] of one length
    options: a list holding the period (at least 1)
    optional_outputs: [True] also returns the true range of every bar after the first

Returns:
    A tuple (outputs, state): outputs is [atr] or [atr, tr] (atr has len(high) - period
    values, tr len(high) - 1) and state an AtrState that continues the series.

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> high = np.array([10.0, 12.0, 11.0, 13.0, 12.5])
    >>> low = np.array([8.0, 9.0, 10.0, 10.0, 11.0])
    >>> close = np.array([9.0, 11.0, 10.5, 12.0, 11.0])
    >>> (atr, tr), state = ke.indicators.atr.indicator([high, low, close], [3.0], [True])
    >>> atr.tolist()
    [2.333333333333333, 2.0555555555555554]
    >>> tr.tolist()
    [3.0, 1.0, 3.0, 1.5])";

// Body of the multi-asset ATR docstring. One period serves every asset, and each asset's own
// series length sets its output sizes.
inline constexpr const char* simd_by_assets = R"(Calculate ATR (Average True Range) for multiple assets using SIMD operations

Runs one period over 2, 4, 8 or 16 assets at once: the assets are packed into SIMD lanes
and advanced together. Each asset's series may have a length of its own.

Args:
    inputs: one list [high, low, close] of arrays per asset
    options: a list holding the period, shared by all assets
    optional_outputs: [True] also returns each asset's true range

Returns:
    A tuple (outputs, states): the list of output arrays of each asset ([atr] or
    [atr, tr]) and the list of AtrState objects, one per asset, both in the order given.

Example:
    >>> inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2]]
    >>> outputs, states = ke.indicators.atr.simd_by_assets(inputs, [14.0])

Note:
    Only 2, 4, 8 or 16 assets are supported; otherwise call indicator once per asset.)";

// Body of the continuation docstring. The input check needs at least one new bar, and tr here has
// one value per new bar rather than n - 1.
inline constexpr const char* batch_indicator = R"(Continue calculation with new data

Args:
    inputs: a list of three arrays [high, low, close] of new bars
    optional_outputs: [True] also returns the true range of the new bars

Returns:
    The list of output arrays ([atr] or [atr, tr]), one value per new bar)";

}  // namespace kelvox::indicators::atr::docs
