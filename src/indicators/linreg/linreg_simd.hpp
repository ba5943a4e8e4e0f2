// The lane kernel of LINREG and TSF: W running fits, each lane over its own
// window and with its own period. The chain is the two sums (sum_y, sum_xy);
// the fit, the line and the forecast need no previous step and run in
// `write`, V steps at a time along time. The operations are the lane step's
// (linreg::lane_enter, linreg::lane_fit): the same in every width and on both
// multi-lane paths, within rounding of the single-series step.
#pragma once
#include <cstddef>

#include "indicators/linreg/linreg.hpp"
#include "kernels/chains.hpp"

namespace kelvox::indicators::linreg_simd {

namespace lp = kernels::lane_packs;

// Lane k enters enter[k][i] and drops leave[k][i] at step i (its window
// from input 1 on). `M` picks the main output (the line at the newest point
// or the forecast one step on); with `Optional` the kernel also writes every
// optional output whose pointer is set (the selection is the whole run's, so
// the test per block of V steps always goes the same way).
template <std::size_t W, linreg::Main M, bool Optional>
struct FitKernel : lp::RunningValues<W, 2, 1>, lp::SlidingWindows<W> {  // value: sum_y, sum_xy; factor: n
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = Optional ? 6 : 3;
    double* main[W];
    double* line[W];  // TSF's optional line; unused by LINREG, whose line is its main output
    double* slope[W];
    double* intercept[W];
    double n[W], n1[W], sum_x[W], per[W];

    // Lane k runs the fit in *s with period p.
    void bind(std::size_t k, linreg::State* s, std::uint64_t p) {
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
        linreg::lane_enter(c.value[0], c.value[1], x[0], c.factor[0], y[0], y[1]);
        c.value[1] = y[1] - y[0];
        c.value[0] = y[0] - x[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> nn = lp::broadcast<V>(n[lane]);
        const auto f = linreg::lane_fit(y[0], y[1], nn, lp::broadcast<V>(sum_x[lane]), lp::broadcast<V>(per[lane]));
        const lp::Pack<V> at_n = lp::fma(f.slope, nn, f.intercept);
        if constexpr (M == linreg::Main::Linreg) {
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

}  // namespace kelvox::indicators::linreg_simd
