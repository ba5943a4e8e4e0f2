// The Fisher transform over N series or N periods: each unit runs the
// single-series steps, its logarithms by the lane logarithm four at a time.
// A step rescans its window now and then; in lanes every rescan of one unit
// would hold up all of them, so the window runs unit by unit and only the
// logarithm, most of a step's cost, runs packed.
#pragma once
#include <utility>

#include "indicators/fisher/fisher.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::fisher {

struct FisherDriver : lanes::SpecFacts<2, IndicatorState, fisher::Options> {
    using Lane = bool;
    // The runner has tested the lengths and the period first.
    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p.period, true);
    }
};

}  // namespace kelvox::indicators::fisher

KELVOX_LANE_ENTRY_POINTS(fisher, ::kelvox::indicators::fisher::FisherDriver)
