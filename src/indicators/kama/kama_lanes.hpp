// KAMA over N series or N periods at once on the lane runners. Each unit is
// seeded one by one with kama::State::init_state, which also writes its
// first values; the lanes then run the steady state with S and the average
// as their state, reading the entering and leaving changes from the
// period + 1 values each window carries ahead of the step's new values.
//
// The lanes update S as S + (entering - leaving), as the efficiency ratio's
// lanes do; the single-series path adds the entering change and then
// subtracts the leaving one. So lane values and the states they return can
// differ from a single-series run in the last bits after the first value
// (the seed is the same bit for bit); a returned state continues in the
// single-series order. Lanes agree with each other bit for bit whatever the
// batch widths.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/kama/kama.hpp"
#include "kernels/chains.hpp"
#include "kernels/efficiency.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::kama {

namespace lane {

namespace lp = kernels::lane_packs;
namespace eff = kernels::efficiency;

// One lane, n steps, in the lane order: e is the lane's window from its
// period on (e[j + 1] enters at step j), o the window itself (o[j + 1]
// leaves); ef may be null.
[[gnu::noinline]] inline void run_one(const double* e, const double* o, double* kama, double* ef, std::size_t n,
                                      State& st) {
    double sum = st.sum, k = st.kama;
    for (std::size_t j = 0; j < n; ++j) {
        sum = lp::add_first(eff::move(e[j + 1], e[j], o[j + 1], o[j]), sum);
        const double er = eff::ratio_select(e[j + 1] - o[j + 1], sum);
        k = step(k, er, e[j + 1], span, slow);
        kama[j] = k;
        if (ef) ef[j] = er;
    }
    st = State{k, sum};
}

// W lanes as a chain kernel. The moves of S, the net changes and the new
// values are formed along time from each lane's own window; S, the ratio
// and the average run across the lanes. With Ef the ratio is written too.
template <std::size_t W, bool Ef>
struct Kernel : lp::RunningValues<W, 2> {  // value[0]: S; value[1]: the average
    static constexpr std::size_t ins = 3, outs = Ef ? 2 : 1;
    static constexpr std::size_t streams = Ef ? 4 : 3;  // enter, leave, kama (, ef)
    const double* enter[W];
    const double* leave[W];
    double* kama[W];
    double* ef[W];

    // Points lane k at its state, its window w (period + 1 history values,
    // then the new ones) and its outputs.
    void set_lane(std::size_t k, State& st, const double* w, std::size_t period, double* kama_out, double* ef_out) {
        this->value[0][k] = &st.sum;
        this->value[1][k] = &st.kama;
        enter[k] = w + period;
        leave[k] = w;
        kama[k] = kama_out;
        ef[k] = ef_out;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[3]) const {
        const lp::Pack<V> e_in = lp::load<V>(enter[lane] + i + 1), o_in = lp::load<V>(leave[lane] + i + 1);
        x[0] = eff::move(e_in, lp::load<V>(enter[lane] + i), o_in, lp::load<V>(leave[lane] + i));
        x[1] = e_in - o_in;
        x[2] = e_in;
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[3], lp::Pack<V> (&y)[outs]) const {
        c.value[0] = lp::add_first(x[0], c.value[0]);
        const lp::Pack<V> er = eff::ratio_select(x[1], c.value[0]);
        c.value[1] = kama::step(c.value[1], er, x[2], lp::broadcast<V>(span), lp::broadcast<V>(slow));
        y[0] = c.value[1];
        if constexpr (Ef) y[1] = er;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(kama[lane] + i, y[0]);
        if constexpr (Ef) lp::store<V>(ef[lane] + i, y[1]);
    }
};

}  // namespace lane

struct KamaDriver : lanes::SpecFacts<1, IndicatorState, kama::Options> {
    using Lane = kama::State;

    // The seed writes the unit's first values; the lanes fill the rest.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m}, sel, {m});
        s.lane = kama::State::init_state(x, p.period, std::span<double>(s.outputs[0]),
                                         std::span<double>(s.outputs[1]));
        s.out_pos = 1;
        s.lookback = p.period + 1;
        s.in_pos = p.period + 1;
        return s;
    }

    // Lane k's window holds period_k + 1 history values, then the step's new
    // values. One kernel for both paths.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool with_ef = !b.output(0, 1).empty();
        for (std::size_t k = 1; k < W; ++k)
            ensure(b.output(k, 1).empty() != with_ef, "kama: optional output in some lanes only");
        if constexpr (W == 1) {
            const double* w = b.input(0, 0).data();
            lane::run_one(w + b.param(0).period, w, b.output(0, 0).data(), b.output_or_null(0, 1), b.steps, b.lane(0));
        } else if (with_ef) {
            run_kernel<W, true>(b);
        } else {
            run_kernel<W, false>(b);
        }
    }

    template <std::size_t W, bool Ef>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        lane::Kernel<W, Ef> k;
        for (std::size_t j = 0; j < W; ++j)
            k.set_lane(j, b.lane(j), b.input(j, 0).data(), b.param(j).period, b.output(j, 0).data(),
                       Ef ? b.output(j, 1).data() : nullptr);
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return IndicatorState::create(in[0], p.period, fast, slow, st);
    }
};

}  // namespace kelvox::indicators::kama

KELVOX_LANE_ENTRY_POINTS(kama, ::kelvox::indicators::kama::KamaDriver)
