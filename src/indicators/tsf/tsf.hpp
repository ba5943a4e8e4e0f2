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
#include "math/period.hpp"

namespace kelvox::indicators::tsf {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

using IndicatorState = linreg::FitState<linreg::Main::Tsf>;

// Outputs [tsf, linreg, linregslope, linregintercept], the unselected
// optional ones empty.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::tsf
