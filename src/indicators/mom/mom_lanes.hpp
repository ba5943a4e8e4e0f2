// MOM over N series or N periods on the shared lag-window lane driver. Over
// series the period is tested first, then every series' length; over option
// sets each set is checked whole (period, then length) before the next, as
// its single-series call would, so the first set that fails decides the
// error.
#pragma once
#include "indicators/mom/mom.hpp"
#include "kernels/lag_lanes.hpp"

namespace kelvox::indicators::mom {

struct MomDriver : kernels::lag_lanes::Driver<Pairs, Options> {
    static constexpr bool sets_checked_in_turn = true;
};

}  // namespace kelvox::indicators::mom

KELVOX_LANE_ENTRY_POINTS(mom, ::kelvox::indicators::mom::MomDriver)
