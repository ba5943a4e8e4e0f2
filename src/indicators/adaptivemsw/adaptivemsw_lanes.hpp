// The adaptive sine wave over N series at once on the lane runner, in the
// cycle shape. Each series warms up with the single-series warm-up; the
// homodyne steps run in lanes with the lane arctangent, and each lane's
// transform, phase and sines then run as the single-series step does on its
// own window. The period may differ from the single-series one in the last
// places (and with it, rarely, the transform length): the values agree to
// that accuracy.
#pragma once
#include "indicators/adaptivemsw/adaptivemsw.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::adaptivemsw {

struct AdaptiveMswDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m}, sel, {m});
        s.lane = Lane::init_state(x, s.outputs[0].data(), s.outputs[1].data(),
                                  s.outputs[2].empty() ? nullptr : s.outputs[2].data());
        s.in_pos = hd::warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::adaptivemsw

KELVOX_LANE_ENTRY_POINTS(adaptivemsw, ::kelvox::indicators::adaptivemsw::AdaptiveMswDriver)
