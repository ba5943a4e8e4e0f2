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

#include "indicators/ef/ef.hpp"
#include "kernels/chains.hpp"
#include "kernels/efficiency.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ef {

namespace lane {

namespace lp = kernels::lane_packs;

// The ratio as a select and the lane order's move, shared with KAMA's lanes.
using kernels::efficiency::move;
template <class P>
inline P ratio(P net, P sum) {
    return kernels::efficiency::ratio_select(net, sum);
}

// One lane, n steps, in the lane order.
[[gnu::noinline]] inline double run_one(const double* e, const double* o, double* q, std::size_t n, double sum) {
    for (std::size_t j = 0; j < n; ++j) {
        sum = sum + move(e[j + 1], e[j], o[j + 1], o[j]);
        q[j] = ratio(e[j + 1] - o[j + 1], sum);
    }
    return sum;
}

// W lanes as a chain kernel. Lane k's entering change at step j is
// |enter[k][j + 1] - enter[k][j]|, its leaving change
// |leave[k][j + 1] - leave[k][j]| and its net change
// enter[k][j + 1] - leave[k][j + 1]: all formed along time from the lane's
// own window; only the running sum and the ratio run across the lanes.
template <std::size_t W>
struct SumKernel : lp::RunningValues<W, 1> {  // value: the running sum S
    static constexpr std::size_t ins = 2, outs = 1;
    static constexpr std::size_t streams = 3;  // enter, leave, out
    const double* enter[W];
    const double* leave[W];
    double* out[W];

    // Points lane k at its sum, its window w (period + 1 history values, then
    // the new ones) and its outputs.
    void set_lane(std::size_t k, double& sum, const double* w, std::size_t period, double* o) {
        this->value[0][k] = &sum;
        enter[k] = w + period;
        leave[k] = w;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> e_in = lp::load<V>(enter[lane] + i + 1), o_in = lp::load<V>(leave[lane] + i + 1);
        x[0] = move(e_in, lp::load<V>(enter[lane] + i), o_in, lp::load<V>(leave[lane] + i));
        x[1] = e_in - o_in;
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 1>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[1]) const {
        c.value[0] = lp::add_first(x[0], c.value[0]);  // of two NaNs the move's, as the pair loop gave
        y[0] = ratio(x[1], c.value[0]);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

}  // namespace lane

struct EfDriver : lanes::SpecFacts<1, IndicatorState, ef::Options> {
    using Lane = double;  // the running sum S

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
        if constexpr (W == 1) {
            const double* w = b.input(0, 0).data();
            b.lane(0) = lane::run_one(w + b.param(0).period, w, b.output(0, 0).data(), b.steps, b.lane(0));
        } else {
            lane::SumKernel<W> k;
            for (std::size_t j = 0; j < W; ++j)
                k.set_lane(j, b.lane(j), b.input(j, 0).data(), b.param(j).period, b.output(j, 0).data());
            kernels::lane_packs::run_chains<W>(k, b.steps);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum);
    }
};

}  // namespace kelvox::indicators::ef

KELVOX_LANE_ENTRY_POINTS(ef, ::kelvox::indicators::ef::EfDriver)
