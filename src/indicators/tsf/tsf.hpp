// Time series forecast: the least-squares line through the last `period`
// values of one series, taken one step past the newest point. It keeps
// LINREG's running fit (linreg::State) and its resumable form; only the
// order of the outputs differs: [tsf, linreg, linregslope, linregintercept].
#pragma once
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/linreg/linreg.hpp"

namespace kelvox::indicators::tsf {

// LINREG's option facts: one period of at least 1, the period plus one bars.
using Options = linreg::Options;

using IndicatorState = linreg::FitState<linreg::Main::Tsf>;

// Outputs [tsf, linreg, linregslope, linregintercept], the unselected
// optional ones empty.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::tsf
