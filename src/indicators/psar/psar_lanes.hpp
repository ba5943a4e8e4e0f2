// PSAR over N series or N option sets: one single-series computation per unit
// in turn (its step branches on the trend every bar, which lanes would turn
// into both branches for every lane). Over series the options are tested
// first, then each series in order, as the single-series call of each would;
// over option sets each set's single-series call runs in turn, its checks
// included, and the first error stops the run.
#pragma once
#include <span>
#include <utility>

#include "indicators/psar/psar.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::psar {

struct PsarDriver : lanes::SpecFacts<2, IndicatorState, psar::Options> {
    using Lane = bool;  // no lanes

    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p);
    }
    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<2>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::psar

KELVOX_LANE_ENTRY_POINTS(psar, ::kelvox::indicators::psar::PsarDriver)
