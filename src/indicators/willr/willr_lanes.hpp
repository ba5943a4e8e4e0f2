// Williams %R over N series or N periods. No lanes: each unit runs the
// single-series computation (rolling extrema are searched again now and
// then, which lanes would turn into frequent vector-wide searches), so each
// unit gets exactly what `indicator` gives. The runner checks the lengths
// first and the periods after, as the multi-series paths specify.
#pragma once
#include <utility>

#include "indicators/willr/willr.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::willr {

struct WillrDriver : lanes::SpecFacts<3, IndicatorState, willr::Options> {
    using Lane = willr::State;

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel);
    }
};

}  // namespace kelvox::indicators::willr

KELVOX_LANE_ENTRY_POINTS(willr, ::kelvox::indicators::willr::WillrDriver)
