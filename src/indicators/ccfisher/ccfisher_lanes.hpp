// The cyber-cycle Fisher transform over N series or N alphas at once on the
// lane runners, in the trend mode's shape: over N series the homodyne steps
// run in lanes of four with the lane arctangent (values agree with the
// single-series ones to its accuracy); over one series all alphas share one
// homodyne, stepped once per bar with the C library's arctangent and written
// back into every unit (the single-series bits). Each unit's cyber cycle,
// peak and Fisher steps run the single-series code, but for the Fisher
// value's lane arithmetic (the fused 0.35 product and the lane logarithm);
// the clamp is a compare and select, so a NaN passes through as in the
// single-series path.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "indicators/ccfisher/ccfisher.hpp"
#include "indicators/trendmode/trendmode_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ccfisher {

// The Fisher transform as a unit of the trend mode's bar lanes.
struct FisherUnit {
    using Lane = ccfisher::State;
    using Areas = ccfisher::Areas;
    static constexpr std::size_t outputs = 5;
    static Bar bar(Lane& s, double x, const cc::Multipliers& m) {
        return s.fisher_step<true>(tm::trend_step(s.cc, s.pk, x, m));
    }
    static Areas areas(double* const* o) { return {o[0], o[1], o[2], o[3], o[4]}; }
};

struct FisherDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = ccfisher::State;
    using Options = ccfisher::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t k = x.size() - warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({k, k}, sel, {k, k, k});
        s.lane = Lane::init_state(x, areas_of(s.outputs, 0), p.alpha);
        s.in_pos = warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }

    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        tm::BarLanes<FisherUnit>::run<W, Shared>(b);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{p.alpha, p.multipliers, std::move(lane)};
    }
};

}  // namespace kelvox::indicators::ccfisher

KELVOX_LANE_ENTRY_POINTS(ccfisher, ::kelvox::indicators::ccfisher::FisherDriver)
