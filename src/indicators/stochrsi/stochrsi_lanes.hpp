// The stochastic RSI over N series or N periods: each unit runs the
// single-series computation. A step rescans its windows now and then, and a
// lane would turn every rescan of one unit into a pass over all of them;
// one unit at a time keeps the rescans rare and the bits those of
// `indicator`.
#pragma once
#include <utility>

#include "indicators/stochrsi/stochrsi.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::stochrsi {

struct StochrsiDriver : lanes::SpecFacts<1, IndicatorState, stochrsi::Options> {
    using Lane = bool;
    // The runner has tested the length and the period first.
    static std::pair<common::Outputs, State> whole(const common::Inputs<1>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in[0], p.period, sel);
    }
};

}  // namespace kelvox::indicators::stochrsi

KELVOX_LANE_ENTRY_POINTS(stochrsi, ::kelvox::indicators::stochrsi::StochrsiDriver)
