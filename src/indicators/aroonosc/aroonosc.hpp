// Aroon oscillator: aroon_up - aroon_down over a pair of high and low series,
// the two products subtracted as they are (not multiplier * (low age - high
// age)); the two Aroon lines are its optional outputs [aroon_down,
// aroon_up]. It runs Aroon's state, warmed up over the bars before the
// first output.
#pragma once
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/aroon/aroon.hpp"

namespace kelvox::indicators::aroonosc {

using Options = aroon::Options;
using IndicatorState = aroon::TrackState<true>;

// Outputs [aroonosc, aroon_down, aroon_up], the unselected optional ones empty.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::aroonosc
