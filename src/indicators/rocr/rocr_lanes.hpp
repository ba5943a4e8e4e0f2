// ROCR over N series or N periods on the shared lag-window lane driver.
#pragma once
#include "indicators/rocr/rocr.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::rocr {

using RocrDriver = kernels::lag_lanes::Driver<Pairs, Options>;

}  // namespace kelvox::indicators::rocr

KELVOX_LANE_ENTRY_POINTS(rocr, ::kelvox::indicators::rocr::RocrDriver)
