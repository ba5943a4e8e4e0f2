// ROC over N series or N periods on the shared lag-window lane driver, with
// the optional momentum output beside the rate.
#pragma once
#include <cstdint>

#include "indicators/roc/roc.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::roc {

struct RocDriver : kernels::lag_lanes::Driver<RocDriver, IndicatorState, Options, 2> {
    static void compute(const double* x, std::size_t period, std::size_t count, const Outs& out,
                        bool always_stream = false) {
        rates(x, period, count, out[0], out[1], always_stream);
    }
};

}  // namespace kelvox::indicators::roc

KELVOX_LANE_ENTRY_POINTS(roc, ::kelvox::indicators::roc::RocDriver)
