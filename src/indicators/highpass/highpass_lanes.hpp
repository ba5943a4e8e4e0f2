// The high-pass filter over N series or N periods at once on the lane
// runners: the recursive filters' lane spec (kernels/iir_lanes.hpp) with
// the high-pass step.
#pragma once
#include "indicators/highpass/highpass.hpp"
#include "kernels/iir_lanes.hpp"

namespace kelvox::indicators::highpass {

struct HighpassDriver : kernels::iir::Driver<Filter> {};

}  // namespace kelvox::indicators::highpass

KELVOX_LANE_ENTRY_POINTS(highpass, ::kelvox::indicators::highpass::HighpassDriver)
