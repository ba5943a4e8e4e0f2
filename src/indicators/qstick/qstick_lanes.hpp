// QSTICK over N series or N periods: no lanes, each series or option set
// runs the single-series computation in the caller's order, with that
// call's checks (the option before the lengths); the first error ends the run.
#pragma once
#include <span>

#include "indicators/qstick/qstick.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::qstick {

// The options tested as each single-series call would: the option first,
// then each series.
struct QstickDriver : lanes::SpecFacts<2, IndicatorState, qstick::Options> {
    using Lane = bool;

    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs) {
        return compute(in, p.period);
    }
    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<2>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::qstick

KELVOX_LANE_ENTRY_POINTS(qstick, ::kelvox::indicators::qstick::QstickDriver)
