// NATR over N series or N periods at once on the lane runners: the ATR lane
// path (same seed, same lane step) with (atr / close) * 100 per bar, so on
// bars with low <= high and neither NaN every unit gets the bits of a
// single-series call.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "indicators/atr/atr_lanes.hpp"
#include "indicators/natr/natr.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::natr {

// The lane description of NATR: the lane state is the ATR record.
struct NatrDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = atr::State;
    using Params = atr_lanes::Params;

    static std::optional<Params> parse(std::span<const double> o) { return atr_lanes::parse(o); }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // Outputs natr, atr (selection entry 0), tr (entry 1).
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        return atr_lanes::seed(in, p, {true, sel.get(0)}, sel.get(1));
    }
    static constexpr atr_lanes::Layout layout{0, 1, 2};
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        atr_lanes::run_batch<layout, false, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        atr_lanes::run_batch<layout, true, W>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return IndicatorState{lane, p.multipliers};
    }
};

}  // namespace kelvox::indicators::natr

KELVOX_LANE_ENTRY_POINTS(natr, ::kelvox::indicators::natr::NatrDriver)
