// MOM over N series or N periods: no lanes, each unit runs the single-series
// computation in the caller's order (the difference loop has no running
// value, so one series already fills the machine's vectors). Over series the
// period is tested first, then every series' length; over option sets each
// set runs the single-series call with its own checks, so the first set that
// fails decides the error.
#pragma once
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/mom/mom.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mom {

struct MomDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = bool;
    using Params = double;  // the period option as given

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return o[0];
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(math::to_period(p), 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    static constexpr bool range_first = true;

    static std::pair<common::Outputs, State> whole(const common::Inputs<1>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        auto r = indicator(in, std::span<const double>(&p, 1), sel);
        ensure(r.ok(), "mom: a series that passed the checks failed");
        return std::move(r).value();
    }
    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<1>& in,
                                                                    std::span<const double> o,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, o, sel);
    }
};

}  // namespace kelvox::indicators::mom

KELVOX_LANE_ENTRY_POINTS(mom, ::kelvox::indicators::mom::MomDriver)
