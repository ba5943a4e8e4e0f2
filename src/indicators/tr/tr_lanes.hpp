// TR over N series: no lanes, each series runs the single-series computation
// in the caller's order (its bars are independent, so the single-series loop
// is already as wide as the machine). TR has no multi-option path.
#pragma once
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/tr/tr.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::tr {

struct TrDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;
    using Options = tr::Options;
    using Params = Options::Params;

    // The runner has tested every series (two bars, equal lengths) first.
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params&,
                                                   common::OptionalOutputs sel) {
        auto r = indicator(in, {}, sel);
        ensure(r.ok(), "tr: a series that passed the checks failed");
        return std::move(r).value();
    }
};

}  // namespace kelvox::indicators::tr

KELVOX_LANE_ENTRY_POINTS(tr, ::kelvox::indicators::tr::TrDriver)
