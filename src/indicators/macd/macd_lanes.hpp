// MACD over N series or N option sets on the lane runners: the shared shape
// of the EMA-difference oscillators with MACD's step (its signal EMA a third
// running value).
#pragma once
#include "indicators/macd/macd.hpp"
#include "kernels/ema_difference.hpp"

namespace kelvox::indicators::macd {

struct MacdDriver : kernels::ema_difference::Driver<Shape> {};

}  // namespace kelvox::indicators::macd

KELVOX_LANE_ENTRY_POINTS(macd, ::kelvox::indicators::macd::MacdDriver)
