// MIN: the smallest of the last `period` values of one series, and the
// rolling-minimum state that other indicators embed. n inputs give
// n - period + 1 outputs; the first belongs to input position period - 1.
// Both are the window-extremum templates on the minimum's side.
#pragma once
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::min {

using Kind = kernels::window_extremum::Lowest;
using Options = Kind::Options;

// Rolling minimum of a window: {min, trail}.
using State = kernels::window_extremum::State<Kind>;
using IndicatorState = kernels::window_extremum::IndicatorState<Kind>;

inline Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs = {}) {
    return kernels::window_extremum::indicator<Kind>(inputs, options);
}

}  // namespace kelvox::indicators::min
