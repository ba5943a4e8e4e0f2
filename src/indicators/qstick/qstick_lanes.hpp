// QSTICK over N series or N periods: no lanes, each series or option set
// runs the single-series computation in the caller's order, with that
// call's checks (the option before the lengths); the first error ends the run.
#pragma once
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/qstick/qstick.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::qstick {

struct QstickDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = bool;
    using Params = lanes::PeriodParams;
    // As each single-series call would: the option first, then each series.
    static constexpr bool range_first = true;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        const double period = static_cast<double>(p.period);
        auto r = indicator(in, std::span<const double>(&period, 1), sel);
        ensure(r.ok(), "qstick: a series that passed the checks failed");
        return std::move(r).value();
    }
    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<2>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::qstick

KELVOX_LANE_ENTRY_POINTS(qstick, ::kelvox::indicators::qstick::QstickDriver)
