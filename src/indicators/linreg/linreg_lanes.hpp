// LINREG and TSF over N series or N periods at once on the lane runners.
// Each unit is seeded with the single-series warm-up sums; the steady state
// runs the lane step (FitKernel), which fuses where the single-series step
// rounds twice: lanes agree with `indicator` to rounding, and bit for bit
// with each other at every width and on both paths.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "indicators/linreg/linreg.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::linreg {

namespace lp = kernels::lane_packs;

// The lane kernel of LINREG and TSF: W running fits, each lane over its own
// window and with its own period. The chain is the two sums (sum_y, sum_xy);
// the fit, the line and the forecast need no previous step and run in
// `write`, V steps at a time along time. The operations are the lane step's
// (lane_enter, lane_fit): the same in every width and on both multi-lane
// paths, within rounding of the single-series step.
//
// Lane k enters enter[k][i] and drops leave[k][i] at step i (its window
// from input 1 on). `M` picks the main output (the line at the newest point
// or the forecast one step on); with `Optional` the kernel also writes every
// optional output whose pointer is set (the selection is the whole run's, so
// the test per block of V steps always goes the same way).
template <std::size_t W, Main M, bool Optional>
struct FitKernel : lp::RunningValues<W, 2, 1>, lp::SlidingWindows<W> {  // value: sum_y, sum_xy; factor: n
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = Optional ? 6 : 3;
    double* main[W];
    double* line[W];  // TSF's optional line; unused by LINREG, whose line is its main output
    double* slope[W];
    double* intercept[W];
    double n[W], n1[W], sum_x[W], per[W];

    // Lane k runs the fit in *s with period p.
    void bind(std::size_t k, State* s, std::uint64_t p) {
        this->value[0][k] = &s->sum_y;
        this->value[1][k] = &s->sum_xy;
        n[k] = static_cast<double>(p);
        n1[k] = n[k] + 1.0;
        this->factor[0][k] = n[k];
        sum_x[k] = s->sum_x;
        per[k] = s->per;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        x[0] = this->template entering<V>(lane, i);
        x[1] = this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 1>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[2]) const {
        lane_enter(c.value[0], c.value[1], x[0], c.factor[0], y[0], y[1]);
        c.value[1] = y[1] - y[0];
        c.value[0] = y[0] - x[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> nn = lp::broadcast<V>(n[lane]);
        const auto f = lane_fit(y[0], y[1], nn, lp::broadcast<V>(sum_x[lane]), lp::broadcast<V>(per[lane]));
        const lp::Pack<V> at_n = lp::fma(f.slope, nn, f.intercept);
        if constexpr (M == Main::Linreg) {
            lp::store<V>(main[lane] + i, at_n);
        } else {
            lp::store<V>(main[lane] + i, lp::fma(f.slope, lp::broadcast<V>(n1[lane]), f.intercept));
            if constexpr (Optional)
                if (line[lane]) lp::store<V>(line[lane] + i, at_n);
        }
        if constexpr (Optional) {
            if (slope[lane]) lp::store<V>(slope[lane] + i, f.slope);
            if (intercept[lane]) lp::store<V>(intercept[lane] + i, f.intercept);
        }
    }
};

template <Main M>
struct FitDriver {
    static constexpr std::size_t inputs = 1;
    using State = FitState<M>;
    using Lane = linreg::State;
    using Options = linreg::Options;
    using Params = Options::Params;

    // The lanes take input p on, with the p values before it as history
    // (input 0 among them, never read).
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::seed(x.data() + 1, p.period);
        s.lookback = p.period;
        s.in_pos = p.period;
        Sinks unused;
        s.outputs = fit_outputs(M, x.size() - p.period, sel, unused);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t outs = M == Main::Linreg ? 3 : 4;
        bool optional = false;
        for (std::size_t o = 1; o < outs; ++o) optional = optional || !b.output(0, o).empty();
        lanes::on_flag(optional, [&]<bool On>() { run_fits<W, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return State::create(st, in[0], p.period);
    }

private:
    template <std::size_t W, bool Optional>
    static void run_fits(const lanes::Batch<W, Lane, Params>& b) {
        FitKernel<W, M, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data() + 1, p - 1);
            k.main[j] = b.output(j, 0).data();
            const std::size_t first_optional = M == Main::Linreg ? 1 : 2;
            k.line[j] = M == Main::Tsf ? b.output_or_null(j, 1) : nullptr;
            k.slope[j] = b.output_or_null(j, first_optional);
            k.intercept[j] = b.output_or_null(j, first_optional + 1);
            k.bind(j, &b.lane(j), p);
        }
        // With optional outputs each lane writes up to four arrays: two lanes
        // per pack keep a pass's streams fewer (measured faster at 1e6 steps).
        lp::run_chains<W, Optional ? 2 : lp::block_width>(k, b.steps);
    }
};

using LinregDriver = FitDriver<Main::Linreg>;

}  // namespace kelvox::indicators::linreg

KELVOX_LANE_ENTRY_POINTS(linreg, ::kelvox::indicators::linreg::LinregDriver)
