// The mass index over N series or N periods: each unit runs the
// single-series computation, so every output and state is the single-series
// one (over N periods each set keeps its own smoothings and ring, whichever
// sets run beside it).
#pragma once
#include <utility>

#include "indicators/mass/mass.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mass {

struct MassDriver : lanes::SpecFacts<2, IndicatorState, mass::Options> {
    using Lane = bool;

    // The runner has tested the lengths and then the period.
    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p.period);
    }
};

}  // namespace kelvox::indicators::mass

KELVOX_LANE_ENTRY_POINTS(mass, ::kelvox::indicators::mass::MassDriver)
