// PVI over N series on the lane runner (kernels/volume_index.hpp): each lane
// does the single-series operations, bit for bit. No multi-option path.
#pragma once
#include "indicators/pvi/pvi.hpp"
#include "kernels/volume_index.hpp"

namespace kelvox::indicators::pvi {

using PviDriver = kernels::volume_index::Driver<Tag>;

}  // namespace kelvox::indicators::pvi

KELVOX_LANE_ENTRY_POINTS(pvi, ::kelvox::indicators::pvi::PviDriver)
