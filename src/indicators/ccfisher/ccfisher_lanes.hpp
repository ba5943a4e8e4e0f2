// The cyber-cycle Fisher transform over N series or N alphas at once on the
// lane runners, in the trend mode's shape: over N series the whole bar runs
// in lanes, the homodyne with the lane arctangent (values agree with the
// single-series ones to its accuracy); over one series all alphas share one
// homodyne and one smoothed series, stepped once per bar with the C
// library's arctangent and written back into every unit (the single-series
// bits). The Fisher value takes the lane arithmetic (the fused 0.35 product
// and the lane logarithm); the clamp is a compare and select, so a NaN
// passes through as in the single-series path.
#pragma once
#include "indicators/ccfisher/ccfisher.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ccfisher {

struct FisherDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t k = x.size() - warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({k, k}, sel, {k, k, k});
        s.lane = Shape::init(x, kernels::cycle_lanes::areas<5>(s.outputs, 0), p.alpha);
        s.in_pos = warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{p.alpha, p.multipliers, std::move(lane)};
    }
};

}  // namespace kelvox::indicators::ccfisher

KELVOX_LANE_ENTRY_POINTS(ccfisher, ::kelvox::indicators::ccfisher::FisherDriver)
