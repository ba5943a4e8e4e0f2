// Trend mode over N series or N alphas at once on the lane runners, in the
// cycle shape. Each unit warms up with the single-series warm-up. Over N
// series the whole bar runs in lanes, the homodyne with the lane arctangent
// (values agree with the single-series ones to its accuracy); over one
// series all alphas share one homodyne and one smoothed series, stepped once
// per bar with the C library's arctangent and written back into every unit,
// so those lanes give the single-series bits.
#pragma once
#include "indicators/trendmode/trendmode.hpp"
#include "kernels/cycle_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trendmode {

struct TrendDriver : kernels::cycle_lanes::Driver<Shape> {
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t k = x.size() - warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({k}, sel, {k, k});
        s.lane = Shape::init(x, kernels::cycle_lanes::areas<3>(s.outputs, 0), p.alpha);
        s.in_pos = warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }
    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{p.alpha, p.multipliers, std::move(lane)};
    }
};

}  // namespace kelvox::indicators::trendmode

KELVOX_LANE_ENTRY_POINTS(trendmode, ::kelvox::indicators::trendmode::TrendDriver)
