// Docstrings of the wcprice submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::wcprice::docs {

// A raw string, so its line breaks and indentation reach the docstring unchanged. Input Structure
// shows the nesting the call expects: one [high, low, close] triple per asset. The example passes
// four assets of ten random bars each, an empty options list and None for the output selection.
inline constexpr const char* simd_by_assets = R"(Calculate Weighted Close Price for multiple assets using SIMD operations

Processes several assets at once for speed.

Parameters:
    inputs: one entry per asset, each holding its [high, low, close] arrays
    options: an empty list (WCPRICE needs no options)
    optional_outputs: an optional list of booleans that select outputs

Returns:
    (outputs, states): outputs holds the WCPRICE results per asset, states one WcpriceState per
    asset for continuing

Input Structure:
    inputs = [[high_1, low_1, close_1], [high_2, low_2, close_2], ...]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[np.random.rand(10) for _ in range(3)] for _ in range(4)]
    >>> outputs, states = ke.indicators.wcprice.simd_by_assets(inputs, [], None)

Note: This function only supports SIMD lane counts (2, 4, 8, or 16 assets).
For other numbers of assets, use the regular indicator function for each asset individually.)";

}  // namespace kelvox::indicators::wcprice::docs
