// The instantaneous trendline over N series at once on the lane runner, in
// the cycle shape. Each series warms up with the single-series warm-up; the
// steady steps run in lanes with the lane arctangent in the homodyne step, so
// the values agree with the single-series ones to the arctangent's accuracy,
// not bit for bit.
#pragma once
#include "indicators/instantaneoustrendline/instantaneoustrendline.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::instantaneoustrendline {

struct ItDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m}, sel, {m, m, m});
        s.lane = Lane::init_state(x, kernels::cycle_lanes::areas<4>(s.outputs, 0));
        s.in_pos = hd::warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::instantaneoustrendline

KELVOX_LANE_ENTRY_POINTS(instantaneoustrendline, ::kelvox::indicators::instantaneoustrendline::ItDriver)
