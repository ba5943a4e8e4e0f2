// ROCR over N series or N periods on the shared lag-window lane driver.
#pragma once
#include <cstdint>

#include "indicators/rocr/rocr.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::rocr {

struct RocrDriver : kernels::lag_lanes::Driver<RocrDriver, IndicatorState> {
    static void compute(const double* x, std::size_t period, std::size_t count, const Outs& out,
                        bool always_stream = false) {
        ratios(x, period, count, out[0], always_stream);
    }
    // The warm-up is the period itself: a series of exactly `period` values
    // gives an empty output.
    static std::uint64_t min_len(const Params& p) { return p.period; }
};

}  // namespace kelvox::indicators::rocr

KELVOX_LANE_ENTRY_POINTS(rocr, ::kelvox::indicators::rocr::RocrDriver)
