// TR over N series: no lanes, each series runs the single-series computation
// in the caller's order (its bars are independent, so the single-series loop
// is already as wide as the machine). TR has no multi-option path.
#pragma once
#include "indicators/tr/tr.hpp"
#include "kernels/price_transform.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::tr {

using TrDriver = kernels::price_transform::EachSeries<3, IndicatorState, Options, &indicator>;

}  // namespace kelvox::indicators::tr

KELVOX_LANE_ENTRY_POINTS(tr, ::kelvox::indicators::tr::TrDriver)
