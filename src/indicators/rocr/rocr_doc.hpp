// Docstring bodies of the rocr submodule (the binder puts the text signature
// in front of each); only simd_by_assets has one.
#pragma once

namespace kelvox::indicators::rocr::docs {

// Docstring of rocr's multi-asset entry point. Its minimum length is the period itself, so with
// period 10 a 10-value series gives no output and a state holding those 10 values. The example's
// 30 values give 20 ratios per asset. No optional output exists, so the selection is not read.
inline constexpr const char* simd_by_assets =
    R"(Calculate ROCR (Rate of Change Ratio) for multiple assets using SIMD operations

The ratio of each value to the value `period` positions earlier, x[t] / x[t - period]; an
older value below the double epsilon (zero or negative) divides by the epsilon instead.
A series of exactly `period` values gives no output and a state holding the series.

Args:
    inputs: one list [real] per asset (2, 4, 8 or 16 assets)
    options: a list holding the period, shared by all assets
    optional_outputs: accepted and not used

Returns:
    A tuple (outputs, states): the list of output arrays of each asset ([rocr], or none
    when the series is exactly `period` long) and the list of RocrState objects, one per
    asset, in the order given.

Input Structure:
    inputs = [[real_1], [real_2], [real_3], [real_4]]

Example:
    >>> import numpy as np
    >>> import kelvox as ke
    >>> inputs = [[100 + np.random.rand(30)] for _ in range(4)]
    >>> outputs, states = ke.indicators.rocr.simd_by_assets(inputs, [10.0]))";

}  // namespace kelvox::indicators::rocr::docs
