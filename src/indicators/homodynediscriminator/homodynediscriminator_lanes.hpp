// The homodyne discriminator over N series at once on the lane runner, in
// the cycle shape. Each series warms up with the single-series warm-up; the
// steady steps run in lanes with the lane arctangent, so the values agree
// with the single-series ones to the arctangent's accuracy, not bit for bit.
#pragma once
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::homodynediscriminator {

struct HomodyneDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x);
        s.in_pos = warm_up_length;
        s.outputs = common::allocate_outputs({x.size() - warm_up_length});
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::homodynediscriminator

KELVOX_LANE_ENTRY_POINTS(homodynediscriminator, ::kelvox::indicators::homodynediscriminator::HomodyneDriver)
