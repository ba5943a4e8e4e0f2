// ULTOSC over N series or N option sets: each unit runs the single-series
// computation, so every output and state is the single-series one.
#pragma once
#include <optional>
#include <span>
#include <utility>

#include "indicators/ultosc/ultosc.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ultosc {

struct UltoscDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;
    using Params = Periods;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < option_count) return std::nullopt;
        return periods_of(o);
    }
    static std::uint64_t min_len(const Params& p) { return ultosc::min_len(p); }
    static bool valid(std::span<const double> o) { return options_valid(o); }
    // The runner has tested the lengths and the option range first.
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel);
    }
};

}  // namespace kelvox::indicators::ultosc

KELVOX_LANE_ENTRY_POINTS(ultosc, ::kelvox::indicators::ultosc::UltoscDriver)
