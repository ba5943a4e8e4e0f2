// TSF over N series or N periods at once: LINREG's lane driver with the
// forecast as the main output.
#pragma once
#include "indicators/linreg/linreg_lanes.hpp"
#include "indicators/tsf/tsf.hpp"

namespace kelvox::indicators::tsf {

using TsfDriver = linreg::FitDriver<linreg::Main::Tsf>;

}  // namespace kelvox::indicators::tsf

KELVOX_LANE_ENTRY_POINTS(tsf, ::kelvox::indicators::tsf::TsfDriver)
