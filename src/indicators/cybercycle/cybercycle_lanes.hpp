// The cyber cycle over N series or N alphas at once on the lane runners.
// Each lane window carries the five prices before its new values, so the
// smoothed prices and their second difference are formed along time (the
// same operations as the single-series step, on the same prices); the chain
// is the recursion alone. Every lane gets the single-series bits, and a
// finished unit's rings are rebuilt from its series as a single run leaves
// them.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/cybercycle/cybercycle.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cybercycle {

namespace lp = kernels::lane_packs;

// Prices of history each lane window carries: the smoothed prices two bars
// back reach five prices before the new one.
inline constexpr std::size_t history = 5;

template <std::size_t W, bool Trigger>
struct CycleKernel : lp::RunningValues<W, 2, 3> {  // value: cycle_prev, cycle_prev2; factor: m0, m1, m2
    static constexpr std::size_t ins = 1, outs = Trigger ? 2 : 1;
    const double* in[W];  // lane k's window: `history` prices, then the step's new ones
    double* cycle[W];
    double* trigger[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&d)[1]) const {
        const double* w = in[lane] + i;
        auto at = [&](std::size_t k) { return lp::load<V>(w + k); };
        const lp::Pack<V> s = smooth(at(5), at(4), at(3), at(2));
        const lp::Pack<V> s1 = smooth(at(4), at(3), at(2), at(1));
        const lp::Pack<V> s2 = smooth(at(3), at(2), at(1), at(0));
        d[0] = curvature(s, s1, s2);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 3>& c, const lp::Pack<V> (&d)[1], lp::Pack<V> (&y)[outs]) const {
        const lp::Pack<V> v = cybercycle::step(c.value[0], c.value[1], d[0], c.factor[0], c.factor[1], c.factor[2]);
        if constexpr (Trigger) y[1] = c.value[0];
        c.value[1] = c.value[0];
        c.value[0] = v;
        y[0] = v;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(cycle[lane] + i, y[0]);
        if constexpr (Trigger) lp::store<V>(trigger[lane] + i, y[1]);
    }
};

struct CycleDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = cybercycle::State;
    using Options = cybercycle::Options;
    using Params = Options::Params;

    // The warm-up of bars 0 .. 5; the lanes compute bar 6 on.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t k = x.size() - warm_up_length;
        lanes::Seed<Lane> s;
        s.lane = Lane::seed_warmup(x);
        s.lookback = history;
        s.in_pos = warm_up_length;
        s.outputs = common::allocate_outputs({k}, sel, {k});
        return s;
    }

    template <std::size_t W, bool Trigger>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        CycleKernel<W, Trigger> k;
        for (std::size_t j = 0; j < W; ++j) {
            const Multipliers m = multipliers_for(b.param(j).alpha);
            k.in[j] = b.input(j, 0).data();
            k.cycle[j] = b.output(j, 0).data();
            k.trigger[j] = b.output_or_null(j, 1);
            ensure(!Trigger || k.trigger[j], "cybercycle: lanes of different output selections");
            k.value[0][j] = &b.lane(j).cycle_prev;
            k.value[1][j] = &b.lane(j).cycle_prev2;
            for (std::size_t f = 0; f < 3; ++f) k.factor[f][j] = m[f];
        }
        lp::run_chains<W>(k, b.steps);
    }
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if (b.any_output(1))
            run_kernel<W, true>(b);
        else
            run_kernel<W, false>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return State{multipliers_for(p.alpha), Lane::after(in[0], lane.cycle_prev, lane.cycle_prev2)};
    }
};

}  // namespace kelvox::indicators::cybercycle

KELVOX_LANE_ENTRY_POINTS(cybercycle, ::kelvox::indicators::cybercycle::CycleDriver)
