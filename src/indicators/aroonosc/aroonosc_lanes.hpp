// The Aroon oscillator over N pairs of series or N periods at once: Aroon's
// driver with the oscillator's outputs (each unit runs the single-series
// loop whole).
#pragma once
#include "indicators/aroon/aroon_lanes.hpp"
#include "indicators/aroonosc/aroonosc.hpp"

namespace kelvox::indicators::aroonosc {

using AroonoscDriver = aroon::TrackDriver<true>;

}  // namespace kelvox::indicators::aroonosc

KELVOX_LANE_ENTRY_POINTS(aroonosc, ::kelvox::indicators::aroonosc::AroonoscDriver)
