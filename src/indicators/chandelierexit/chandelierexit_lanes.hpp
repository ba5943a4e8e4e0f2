// The chandelier exit over N series or N option sets: one series computation
// per unit, in the caller's order, after the runner's checks (every series'
// length against the truncated period first, then the options). After the
// seed it takes the lanes' true range, max(high, pc) - min(low, pc) with a
// NaN passed over, the rule of the multi-lane paths; it equals the
// single-series rule on every bar with low <= high and no NaN.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/chandelierexit/chandelierexit.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::chandelierexit {

struct ChandelierExitDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;  // no lanes
    struct Params {
        std::uint64_t period = 0;
        std::array<double, 2> options{0.0, 0.0};
    };

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < 2) return std::nullopt;
        return Params{math::to_period(o[0]), {o[0], o[1]}};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > 0.0; }

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        auto r = lane_indicator(in, std::span<const double>(p.options), sel);
        ensure(r.ok(), "chandelierexit: a checked unit failed");
        return std::move(r).value();
    }
};

}  // namespace kelvox::indicators::chandelierexit

KELVOX_LANE_ENTRY_POINTS(chandelierexit, ::kelvox::indicators::chandelierexit::ChandelierExitDriver)
