// APO over N series or N option sets on the lane runners: the shared shape
// of the EMA-difference oscillators with APO's step.
#pragma once
#include "indicators/apo/apo.hpp"
#include "kernels/ema_difference.hpp"

namespace kelvox::indicators::apo {

struct ApoDriver : kernels::ema_difference::Driver<Shape> {};

}  // namespace kelvox::indicators::apo

KELVOX_LANE_ENTRY_POINTS(apo, ::kelvox::indicators::apo::ApoDriver)
