// The super smoother over N series or N periods at once on the lane runners:
// the recursive filters' lane spec (kernels/iir_lanes.hpp) with the
// smoother's step.
#pragma once
#include "indicators/supersmoother/supersmoother.hpp"
#include "kernels/iir_lanes.hpp"

namespace kelvox::indicators::supersmoother {

struct SupersmootherDriver : kernels::iir::Driver<Filter> {};

}  // namespace kelvox::indicators::supersmoother

KELVOX_LANE_ENTRY_POINTS(supersmoother, ::kelvox::indicators::supersmoother::SupersmootherDriver)
