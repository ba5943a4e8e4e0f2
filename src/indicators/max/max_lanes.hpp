// MAX over N series or N periods at once on the lane runners: the shared
// window-extremum paths on the maximum's side.
#pragma once
#include "indicators/max/max.hpp"
#include "kernels/extremum_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::max {

using MaxDriver = kernels::extremum_lanes::ExtremumDriver<Kind>;

}  // namespace kelvox::indicators::max

KELVOX_LANE_ENTRY_POINTS(max, ::kelvox::indicators::max::MaxDriver)
