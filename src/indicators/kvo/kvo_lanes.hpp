// KVO over N series or N option sets on the lane runners: the shared shape
// of the EMA-difference oscillators with KVO's step (the volume force's
// direction, measurement and previous bar five more running values).
#pragma once
#include "indicators/kvo/kvo.hpp"
#include "kernels/ema_difference.hpp"

namespace kelvox::indicators::kvo {

struct KvoDriver : kernels::ema_difference::Driver<Shape> {};

}  // namespace kelvox::indicators::kvo

KELVOX_LANE_ENTRY_POINTS(kvo, ::kelvox::indicators::kvo::KvoDriver)
