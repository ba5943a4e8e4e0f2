// MIN over N series or N periods at once on the lane runners: the shared
// window-extremum paths on the minimum's side.
#pragma once
#include "indicators/min/min.hpp"
#include "kernels/extremum_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::min {

using MinDriver = kernels::extremum_lanes::ExtremumDriver<Kind>;

}  // namespace kelvox::indicators::min

KELVOX_LANE_ENTRY_POINTS(min, ::kelvox::indicators::min::MinDriver)
