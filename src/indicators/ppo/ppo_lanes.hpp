// PPO over N series or N option sets on the lane runners: the shared shape
// of the EMA-difference oscillators with PPO's step.
#pragma once
#include "indicators/ppo/ppo.hpp"
#include "kernels/ema_difference.hpp"

namespace kelvox::indicators::ppo {

struct PpoDriver : kernels::ema_difference::Driver<Shape> {};

}  // namespace kelvox::indicators::ppo

KELVOX_LANE_ENTRY_POINTS(ppo, ::kelvox::indicators::ppo::PpoDriver)
