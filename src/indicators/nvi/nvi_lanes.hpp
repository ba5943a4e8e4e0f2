// NVI over N series on the lane runner (kernels/volume_index.hpp): each lane
// does the single-series operations, bit for bit. No multi-option path.
#pragma once
#include "indicators/nvi/nvi.hpp"
#include "kernels/volume_index.hpp"

namespace kelvox::indicators::nvi {

using NviDriver = kernels::volume_index::Driver<Tag>;

}  // namespace kelvox::indicators::nvi

KELVOX_LANE_ENTRY_POINTS(nvi, ::kelvox::indicators::nvi::NviDriver)
