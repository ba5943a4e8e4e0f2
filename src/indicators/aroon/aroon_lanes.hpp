// AROON over N pairs of series or N periods at once on the lane runners. An
// extreme's window is searched again whenever it ages out, so each unit runs
// the single-series loop whole (lanes would turn each unit's rare search
// into a frequent one for the whole vector): every unit gets exactly the
// outputs and state of its single-series call, NaN bars included.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "indicators/aroon/aroon.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::aroon {

template <bool Osc>
struct TrackDriver {
    static constexpr std::size_t inputs = 2;
    using State = TrackState<Osc>;
    using Lane = aroon::State;
    using Options = aroon::Options;
    using Params = Options::Params;

    // The runner has tested the lengths and the option first.
    static std::pair<common::Outputs, State> whole(const common::Inputs<2>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute<Osc>(in, p.period, Osc ? sel : common::OptionalOutputs{});
    }
};

using AroonDriver = TrackDriver<false>;

}  // namespace kelvox::indicators::aroon

KELVOX_LANE_ENTRY_POINTS(aroon, ::kelvox::indicators::aroon::AroonDriver)
