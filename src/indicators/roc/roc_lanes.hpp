// ROC over N series or N periods on the shared lag-window lane driver, with
// the optional momentum output beside the rate.
#pragma once
#include "indicators/roc/roc.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::roc {

using RocDriver = kernels::lag_lanes::Driver<Pairs, Options>;

}  // namespace kelvox::indicators::roc

KELVOX_LANE_ENTRY_POINTS(roc, ::kelvox::indicators::roc::RocDriver)
