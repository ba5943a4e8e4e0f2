// ROCR over N series or N periods on the shared lag-window lane driver.
#pragma once
#include <cstdint>

#include "indicators/rocr/rocr.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::rocr {

struct RocrDriver : kernels::lag_lanes::Driver<RocrDriver, IndicatorState, Options> {
    static void compute(const double* x, std::size_t period, std::size_t count, const Outs& out,
                        bool always_stream = false) {
        ratios(x, period, count, out[0], always_stream);
    }
};

}  // namespace kelvox::indicators::rocr

KELVOX_LANE_ENTRY_POINTS(rocr, ::kelvox::indicators::rocr::RocrDriver)
