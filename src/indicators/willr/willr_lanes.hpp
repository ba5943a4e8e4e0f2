// Williams %R over N series or N periods. No lanes: each unit runs the
// single-series computation (rolling extrema are searched again now and
// then, which lanes would turn into frequent vector-wide searches), so each
// unit gets exactly what `indicator` gives. The runner checks the lengths
// first and the periods after, as the multi-series paths specify.
#pragma once
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/willr/willr.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::willr {

struct WillrDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = willr::State;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // NaN fails, on every path.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        const double period = static_cast<double>(p.period);
        auto r = indicator(in, std::span<const double>(&period, 1), sel);
        ensure(r.ok(), "willr: a unit that passed the checks failed");
        return std::move(r).value();
    }
};

}  // namespace kelvox::indicators::willr

KELVOX_LANE_ENTRY_POINTS(willr, ::kelvox::indicators::willr::WillrDriver)
