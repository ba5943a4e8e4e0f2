// MFI over N series or N periods: each unit runs the single-series
// computation, so every output and state is the single-series one.
#pragma once
#include <optional>
#include <span>
#include <utility>

#include "indicators/mfi/mfi.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mfi {

struct MfiDriver {
    static constexpr std::size_t inputs = 4;
    using State = IndicatorState;
    using Lane = bool;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    // The runner has tested the lengths and then the period.
    static std::pair<common::Outputs, State> whole(const common::Inputs<4>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel);
    }
};

}  // namespace kelvox::indicators::mfi

KELVOX_LANE_ENTRY_POINTS(mfi, ::kelvox::indicators::mfi::MfiDriver)
