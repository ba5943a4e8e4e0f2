// PSAR over N series or N option sets: one single-series computation per unit
// in turn (its step branches on the trend every bar, which lanes would turn
// into both branches for every lane). Over series the options are tested
// first, then each series in order, as the single-series call of each would;
// over option sets each set's single-series call runs in turn, its checks
// included, and the first error stops the run.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/psar/psar.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::psar {

struct PsarDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = bool;  // no lanes
    using Params = Options;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < 2) return std::nullopt;
        return Params{o[0], o[1]};
    }
    static std::uint64_t min_len(const Params&) { return 2; }
    static bool valid(std::span<const double> o) { return o[0] > 0.0 && o[1] > o[0]; }
    static constexpr bool range_first = true;

    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        auto r = indicator(in, std::span<const double>(p), sel);
        ensure(r.ok(), "psar: a checked unit failed");
        return std::move(r).value();
    }
    static Result<std::pair<common::Outputs, State>> single_options(const common::Inputs<2>& in,
                                                                    std::span<const double> options,
                                                                    common::OptionalOutputs sel) {
        return indicator(in, options, sel);
    }
};

}  // namespace kelvox::indicators::psar

KELVOX_LANE_ENTRY_POINTS(psar, ::kelvox::indicators::psar::PsarDriver)
