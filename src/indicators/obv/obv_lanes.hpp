// OBV over N series on the lane runner (kernels/total_chains.hpp): each
// series joins at bar 1 with a total of +0.0 and gets the single-series
// values bit for bit. OBV has no multi-option path.
#pragma once
#include "indicators/obv/obv.hpp"
#include "kernels/total_chains.hpp"

namespace kelvox::indicators::obv {

using ObvDriver = kernels::running_total::Driver<Bars>;

}  // namespace kelvox::indicators::obv

KELVOX_LANE_ENTRY_POINTS(obv, ::kelvox::indicators::obv::ObvDriver)
