// The stochastic oscillator over N series or N option sets. No lanes: each
// unit runs the single-series computation (its rolling extrema are searched
// again now and then, which lanes would turn into frequent vector-wide
// searches), so each unit gets exactly what `indicator` gives. The runner
// checks the lengths (against S + 1 from the truncated periods) first and
// the periods after, as the multi-series paths specify.
#pragma once
#include <utility>

#include "indicators/stoch/stoch.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::stoch {

struct StochDriver : lanes::SpecFacts<3, IndicatorState, stoch::Options> {
    using Lane = stoch::State;

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p);
    }
};

}  // namespace kelvox::indicators::stoch

KELVOX_LANE_ENTRY_POINTS(stoch, ::kelvox::indicators::stoch::StochDriver)
