// FOSC over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up (which also gives element 0 of the
// optional outputs); the steady state runs LINREG's lane step, so lanes agree
// with `indicator` to rounding and bit for bit with each other at every
// width and on both paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "indicators/fosc/fosc.hpp"
#include "indicators/linreg/linreg.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::fosc {

namespace lp = kernels::lane_packs;

// W forecast oscillators as a chain kernel. The carry is each lane's sums and
// its last forecast (the forecast needs the fit of its step, so the fit runs
// in `step`); fosc's product and division, which need only the new value and
// the difference x - forecast, run in `write` along time. Lane k enters
// enter[k][i] and drops leave[k][i] at step i. With `Optional` it writes
// every optional output whose pointer is set.
template <std::size_t W, bool Optional>
struct FoscKernel : lp::RunningValues<W, 3, 4>, lp::SlidingWindows<W> {
    // value: sum_y, sum_xy, forecast; factor: n, n + 1, sum_x, per
    static constexpr std::size_t ins = 2, outs = Optional ? 5 : 1;
    static constexpr std::size_t streams = Optional ? 7 : 3;
    double* fosc[W];
    double* tsf[W];
    double* line[W];
    double* slope[W];
    double* intercept[W];

    // Lane k runs the state *s with period p.
    void bind(std::size_t k, State* s, std::uint64_t p) {
        this->value[0][k] = &s->linreg_state.sum_y;
        this->value[1][k] = &s->linreg_state.sum_xy;
        this->value[2][k] = &s->tsf;
        const double n = static_cast<double>(p);
        this->factor[0][k] = n;
        this->factor[1][k] = n + 1.0;
        this->factor[2][k] = s->linreg_state.sum_x;
        this->factor[3][k] = s->linreg_state.per;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        x[0] = this->template entering<V>(lane, i);
        x[1] = this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 4>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[outs]) const {
        y[0] = x[0] - c.value[2];
        lp::Pack<V> s_y, s_xy;
        linreg::lane_enter(c.value[0], c.value[1], x[0], c.factor[0], s_y, s_xy);
        const auto f = linreg::lane_fit(s_y, s_xy, c.factor[0], c.factor[2], c.factor[3]);
        c.value[2] = lp::fma(f.slope, c.factor[1], f.intercept);
        if constexpr (Optional) {
            y[1] = c.value[2];
            y[2] = lp::fma(f.slope, c.factor[0], f.intercept);
            y[3] = f.slope;
            y[4] = f.intercept;
        }
        c.value[1] = s_xy - s_y;
        c.value[0] = s_y - x[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        const lp::Pack<V> x = this->template entering<V>(lane, i);
        lp::store<V>(fosc[lane] + i, (y[0] * lp::broadcast<V>(100.0)) / x);
        if constexpr (Optional) {
            double* const* to[4] = {tsf, line, slope, intercept};
#pragma GCC unroll 4
            for (std::size_t o = 0; o < 4; ++o)
                if (to[o][lane]) lp::store<V>(to[o][lane] + i, y[1 + o]);
        }
    }
};

struct FoscDriver : lanes::SpecFacts<1, IndicatorState, fosc::Options> {
    using Lane = fosc::State;

    // The warm-up runs the step at input p and writes the optional outputs'
    // first slots; the lanes take input p + 1 on, with the p values before it
    // as history, and write the optional outputs one slot further on.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t n = x.size() - p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - 1}, sel, {n, n, n, n});
        s.lane = Lane::init_state(x, p.period, s.outputs[1], s.outputs[2], s.outputs[3], s.outputs[4]);
        s.lookback = p.period;
        s.in_pos = p.period + 1;
        for (std::size_t o = 1; o < 5; ++o) s.out_shift[o] = 1;
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        bool optional = false;
        for (std::size_t o = 1; o < 5; ++o) optional = optional || !b.output(0, o).empty();
        lanes::on_flag(optional, [&]<bool On>() { run_kernel<W, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return State::create(st, in[0], p.period);
    }

private:
    template <std::size_t W, bool Optional>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        FoscKernel<W, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data() + 1, p - 1);
            k.fosc[j] = b.output(j, 0).data();
            k.tsf[j] = b.output_or_null(j, 1);
            k.line[j] = b.output_or_null(j, 2);
            k.slope[j] = b.output_or_null(j, 3);
            k.intercept[j] = b.output_or_null(j, 4);
            k.bind(j, &b.lane(j), p);
        }
        // With optional outputs each lane writes up to five arrays: two lanes
        // per pack keep a pass's streams fewer (measured faster at 1e6 steps).
        lp::run_chains<W, Optional ? 2 : lp::block_width>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::fosc

KELVOX_LANE_ENTRY_POINTS(fosc, ::kelvox::indicators::fosc::FoscDriver)
