// MAX: the largest of the last `period` values of one series, and the
// rolling-maximum state that other indicators embed. n inputs give
// n - period + 1 outputs; the first belongs to input position period - 1.
// Both are the window-extremum templates on the maximum's side.
#pragma once
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::max {

using Kind = kernels::window_extremum::Highest;
using Options = Kind::Options;

// Rolling maximum of a window: {max, trail}.
using State = kernels::window_extremum::State<Kind>;
using IndicatorState = kernels::window_extremum::IndicatorState<Kind>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs = {}) {
    return kernels::window_extremum::indicator<Kind>(inputs, options);
}

}  // namespace kelvox::indicators::max
