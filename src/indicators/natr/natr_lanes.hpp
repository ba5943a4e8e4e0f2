// NATR over N series or N periods at once on the lane runners: the ATR lane
// path (same seed, same lane step) with (atr / close) * 100 per bar, so on
// bars with low <= high and neither NaN every unit gets the bits of a
// single-series call.
#pragma once
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/natr/natr.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::natr {

// The lane description of NATR: outputs natr, atr (selection entry 0), tr
// (entry 1).
struct NatrDriver : atr_lanes::Driver<IndicatorState, Options, atr_lanes::Layout{0, 1, 2}> {
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        return atr_lanes::seed(in, p, common::allocate_outputs({n - p.period}, sel, {n - p.period, n - 1}));
    }
};

}  // namespace kelvox::indicators::natr

KELVOX_LANE_ENTRY_POINTS(natr, ::kelvox::indicators::natr::NatrDriver)
