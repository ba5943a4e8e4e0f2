// The chandelier exit over N series or N option sets: one series computation
// per unit, in the caller's order, after the runner's checks (every series'
// length against the truncated period first, then the options). After the
// seed it takes the lanes' true range, max(high, pc) - min(low, pc) with a
// NaN passed over, the rule of the multi-lane paths; it equals the
// single-series rule on every bar with low <= high and no NaN.
#pragma once
#include <utility>

#include "indicators/chandelierexit/chandelierexit.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::chandelierexit {

struct ChandelierExitDriver : lanes::SpecFacts<3, IndicatorState, chandelierexit::Options> {
    using Lane = bool;  // no lanes

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel, true);
    }
};

}  // namespace kelvox::indicators::chandelierexit

KELVOX_LANE_ENTRY_POINTS(chandelierexit, ::kelvox::indicators::chandelierexit::ChandelierExitDriver)
