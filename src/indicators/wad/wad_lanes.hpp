// WAD over N series on the lane runner (kernels/total_chains.hpp): each
// series joins at bar 1 and gets the single-series values bit for bit. WAD
// has no multi-option path.
#pragma once
#include "indicators/wad/wad.hpp"
#include "kernels/total_chains.hpp"

namespace kelvox::indicators::wad {

using WadDriver = kernels::running_total::Driver<Bars>;

}  // namespace kelvox::indicators::wad

KELVOX_LANE_ENTRY_POINTS(wad, ::kelvox::indicators::wad::WadDriver)
