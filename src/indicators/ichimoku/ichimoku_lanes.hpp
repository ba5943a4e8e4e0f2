// Ichimoku over N series or N option sets at once on the lane runners. Its
// six trackers search their windows again whenever an extreme ages out, so
// each unit runs the single-series loop whole: every unit gets exactly the
// outputs and state of its single-series call, NaN bars included.
#pragma once
#include <utility>

#include "indicators/ichimoku/ichimoku.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ichimoku {

struct IchimokuDriver : lanes::SpecFacts<3, IndicatorState, ichimoku::Options> {
    using Lane = ichimoku::State;
    // The runner has tested the lengths and then the options.
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel);
    }
};

}  // namespace kelvox::indicators::ichimoku

KELVOX_LANE_ENTRY_POINTS(ichimoku, ::kelvox::indicators::ichimoku::IchimokuDriver)
