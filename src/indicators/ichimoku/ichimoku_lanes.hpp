// Ichimoku over N series or N option sets at once on the lane runners. Its
// six trackers search their windows again whenever an extreme ages out, so
// each unit runs the single-series loop whole: every unit gets exactly the
// outputs and state of its single-series call, NaN bars included.
#pragma once
#include <utility>

#include "indicators/ichimoku/ichimoku.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ichimoku {

struct IchimokuDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = ichimoku::State;
    using Options = ichimoku::Options;
    using Params = Options::Params;
    // The runner has tested the lengths and then the options.
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel);
    }
};

}  // namespace kelvox::indicators::ichimoku

KELVOX_LANE_ENTRY_POINTS(ichimoku, ::kelvox::indicators::ichimoku::IchimokuDriver)
