// VHF over N series or N periods at once on the lane runners. Each unit runs
// on its own: a unit whose values after the first are plain by the
// single-series SIMD route; any other by the single-series warm-up, then the
// steady steps with the multi-lane paths' searches. A rescan is rare for one
// unit, but in lanes every unit's rescans would hold up all of them.
#pragma once
#include <cstddef>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "indicators/vhf/vhf.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vhf {

struct VhfDriver : lanes::SpecFacts<1, IndicatorState, vhf::Options> {
    using Lane = vhf::State;

    static std::pair<common::Outputs, State> whole(const common::Inputs<1>& in, const Params& p,
                                                   common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period);
        vhf::State st;
        if (!run_whole(x, p.period, out.data(), st)) {
            st = init_state(x, p.period, std::span<double>(out.data(), out.size()));
            advance_lane_rule(x.data(), x.size() - p.period - 1, p.period, out.data() + 1, st);
        }
        common::Outputs outputs;
        outputs.push_back(std::move(out));
        return std::pair{std::move(outputs), IndicatorState::create(st, x, p.period)};
    }
};

}  // namespace kelvox::indicators::vhf

KELVOX_LANE_ENTRY_POINTS(vhf, ::kelvox::indicators::vhf::VhfDriver)
