// TRVI over N series or N periods: each unit runs the single-series steps.
// Over N series the true range is taken as max(high, pc) - min(low, pc),
// ignoring a NaN operand; over N periods it is the single-series form. Every
// output lines up with its single-series counterpart, period 1 included.
#pragma once
#include <utility>

#include "indicators/trvi/trvi.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trvi {

// The lane spec of the path whose true range takes form R.
template <Range R>
struct TrviDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;
    using Options = trvi::Options;
    using Params = Options::Params;

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, R);
    }
};

using TrviAssets = TrviDriver<Range::Extremes>;
using TrviOptions = TrviDriver<Range::Distances>;

}  // namespace kelvox::indicators::trvi

KELVOX_LANE_ENTRY_POINTS(trvi, ::kelvox::indicators::trvi::TrviAssets, ::kelvox::indicators::trvi::TrviOptions)
