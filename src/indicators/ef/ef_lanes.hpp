// The efficiency ratio over N series or N periods at once on the lane
// runners. Each unit is seeded one by one with ef::init, which also writes
// its first value; the lanes then run the steady state with the running sum
// S as their only state, reading the entering and leaving changes from the
// period + 1 values each window carries ahead of the step's new values.
//
// The lanes update S as S + (entering - leaving): the difference first, then
// one addition on the running chain. The single-series path adds the entering
// change and then subtracts the leaving one, so lane values and the sums in
// the returned states can differ from it in the last bits after the first
// value (the seed is the same bit for bit). A returned state continues in the
// single-series order. Lanes agree with each other bit for bit whatever the
// batch widths.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "indicators/ef/ef.hpp"
#include "kernels/packs.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::ef {

namespace lane {

using Pair = math::LaneVector<2>;
namespace lp = kernels::lane_packs;

// |net| / S per lane, or +0.0 where S is exactly zero.
inline Pair ratio(const Pair& net, const Pair& sum) {
    return math::select(sum == Pair(0.0), Pair(0.0), math::abs(net) / sum);
}

// One lane, n steps, the lane order of the update (see above).
[[gnu::noinline]] inline double run_one(const double* e, const double* o, double* q, std::size_t n, double sum) {
    for (std::size_t j = 0; j < n; ++j) {
        sum = sum + (std::fabs(e[j + 1] - e[j]) - std::fabs(o[j + 1] - o[j]));
        q[j] = ef::ratio(e[j + 1] - o[j + 1], sum);
    }
    return sum;
}

// Two lanes, n steps. Lane k's entering change at step j is
// |e_k[j + 1] - e_k[j]|, its leaving change |o_k[j + 1] - o_k[j]| and its net
// change e_k[j + 1] - o_k[j + 1]: all formed lane by lane, two steps per
// register from the lane's own window; one transpose per block lines the two
// lanes up for the running sums. A leaf function: the sums stay in registers.
[[gnu::noinline]] inline void pair_run(const double* e0, const double* o0, const double* e1, const double* o1,
                                       double* q0, double* q1, std::size_t n, Pair& sums) {
    Pair s = sums;
    double* const q[2] = {q0, q1};
    std::size_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const Pair in0 = Pair::load(e0 + j + 1), in1 = Pair::load(e1 + j + 1);
        const Pair out0 = Pair::load(o0 + j + 1), out1 = Pair::load(o1 + j + 1);
        const Pair d0 = math::abs(in0 - Pair::load(e0 + j)) - math::abs(out0 - Pair::load(o0 + j));
        const Pair d1 = math::abs(in1 - Pair::load(e1 + j)) - math::abs(out1 - Pair::load(o1 + j));
        lp::Pack<2> d[2] = {d0.v, d1.v}, net[2] = {(in0 - out0).v, (in1 - out1).v};
        lp::transpose<2>(d);
        lp::transpose<2>(net);
        s = s + Pair(d[0]);
        const Pair r0 = ratio(Pair(net[0]), s);
        s = s + Pair(d[1]);
        const Pair r1 = ratio(Pair(net[1]), s);
        lp::store_block<2>(q, j, {r0.v, r1.v});
    }
    if (j < n) {
        const Pair d(std::fabs(e0[j + 1] - e0[j]) - std::fabs(o0[j + 1] - o0[j]),
                     std::fabs(e1[j + 1] - e1[j]) - std::fabs(o1[j + 1] - o1[j]));
        s = s + d;
        const Pair r = ratio(Pair(e0[j + 1] - o0[j + 1], e1[j + 1] - o1[j + 1]), s);
        q0[j] = r[0];
        q1[j] = r[1];
    }
    sums = s;
}

}  // namespace lane

struct EfDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = double;  // the running sum S
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // NaN fails, on every path.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The seed writes the unit's first value; the lanes fill the rest.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.outputs.emplace_back(x.size() - p.period);
        s.lane = init(x, p.period, std::span<double>(s.outputs[0].data(), s.outputs[0].size()));
        s.out_pos = 1;
        s.lookback = p.period + 1;
        s.in_pos = p.period + 1;
        return s;
    }

    // Lane k's window w holds period_k + 1 history values, then the step's
    // new values: the entering change is read from w + period_k, the leaving
    // one from w. One kernel for both paths.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> w;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.inputs[k][0].size() == b.params[k]->period + 1 + b.steps, "ef: window does not match the period");
            w[k] = b.inputs[k][0].data();
        }
        if constexpr (W == 1) {
            *b.lanes[0] = lane::run_one(w[0] + b.params[0]->period, w[0], b.outputs[0][0].data(), b.steps, *b.lanes[0]);
        } else {
            for (std::size_t k = 0; k < W; k += 2) {
                lane::Pair s(*b.lanes[k], *b.lanes[k + 1]);
                lane::pair_run(w[k] + b.params[k]->period, w[k], w[k + 1] + b.params[k + 1]->period, w[k + 1],
                               b.outputs[k][0].data(), b.outputs[k + 1][0].data(), b.steps, s);
                *b.lanes[k] = s[0];
                *b.lanes[k + 1] = s[1];
            }
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum);
    }
};

}  // namespace kelvox::indicators::ef

KELVOX_LANE_ENTRY_POINTS(ef, ::kelvox::indicators::ef::EfDriver)
