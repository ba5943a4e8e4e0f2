// The Donchian channel over N series or N periods. No lanes: each unit runs
// the single-series computation (its rolling extrema are searched again now
// and then, which lanes would turn into frequent vector-wide searches), so
// each unit gets exactly what `indicator` gives. The runner checks the
// lengths first and the periods after, as the multi-series paths specify.
#pragma once
#include <utility>

#include "indicators/donchianchannel/donchianchannel.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::donchianchannel {

struct DonchianChannelDriver : lanes::SpecFacts<2, IndicatorState, donchianchannel::Options> {
    using Lane = donchianchannel::State;

    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p.period);
    }
};

}  // namespace kelvox::indicators::donchianchannel

KELVOX_LANE_ENTRY_POINTS(donchianchannel, ::kelvox::indicators::donchianchannel::DonchianChannelDriver)
