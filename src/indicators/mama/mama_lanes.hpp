// MAMA over N series or N limit pairs at once on the lane runners, in the
// cycle shape. Each unit warms up with the single-series warm-up; the steady
// steps run in lanes with the lane arctangent (the homodyne period and the
// phase), so the values agree with the single-series ones to the
// arctangent's accuracy, not bit for bit. Over one series every lane reads
// the same window (the scheduler keeps the units aligned).
#pragma once
#include "indicators/mama/mama.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mama {

struct MamaDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m}, sel, {m, m});
        s.lane = Lane::init_state(x, kernels::cycle_lanes::areas<4>(s.outputs, 0), p.fast, p.slow);
        s.in_pos = hd::warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{std::move(lane), p.fast, p.slow};
    }
};

}  // namespace kelvox::indicators::mama

KELVOX_LANE_ENTRY_POINTS(mama, ::kelvox::indicators::mama::MamaDriver)
