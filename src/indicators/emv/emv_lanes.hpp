// EMV over N series: no lanes, each series runs the single-series
// computation in the caller's order (its bars are independent, so the
// single-series loop is already as wide as the machine). EMV has no
// multi-option path.
#pragma once
#include "indicators/emv/emv.hpp"
#include "kernels/price_transform.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::emv {

using EmvDriver = kernels::price_transform::EachSeries<3, IndicatorState, Options, &indicator>;

}  // namespace kelvox::indicators::emv

KELVOX_LANE_ENTRY_POINTS(emv, ::kelvox::indicators::emv::EmvDriver)
