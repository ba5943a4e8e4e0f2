// VWMA over N (close, volume) pairs or N periods at once on the lane runners.
// Each unit is seeded with the single-series sums; the lanes run the
// single-series step, so every unit gets the bits a single-series call gives.
#pragma once
#include <span>

#include "indicators/vwma/vwma.hpp"
#include "kernels/chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vwma {

namespace lp = kernels::lane_packs;

// W pairs of window sums; only the two adds are chained. The entering minus
// the leaving volume and the entering minus the leaving product are formed
// along time before the transpose, the ratio after it.
template <std::size_t W>
struct SumsKernel : lp::RunningSums<W, 2>, lp::SlidingWindows<W> {  // windows: the volumes
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = 5;  // close and volume entering and leaving, out
    const double* close_enter[W];
    const double* close_leave[W];
    double* out[W];

    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->sum;
        this->value[1][k] = &s->vol_sum;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> v_new = this->template entering<V>(lane, i), v_old = this->template leaving<V>(lane, i);
        const lp::Pack<V> c_new = lp::load<V>(close_enter[lane] + i), c_old = lp::load<V>(close_leave[lane] + i);
        const lp::Pack<V> entering = c_new * v_new;
        const lp::Pack<V> leaving = c_old * v_old;
        x[0] = entering - leaving;
        x[1] = v_new - v_old;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        lp::store<V>(out[lane] + i, ratio(y[0], y[1]));
    }
};

struct VwmaDriver : lanes::SpecFacts<2, IndicatorState, vwma::Options> {
    using Lane = vwma::State;

    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params& p, common::OptionalOutputs) {
        return kernels::window_seed::after(vwma::seed(in[0].data(), in[1].data(), p.period), p.period,
                                           common::allocate_outputs({in[0].size() - p.period}));
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        SumsKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 1).data(), p);
            k.close_leave[j] = b.input(j, 0).data();
            k.close_enter[j] = b.input(j, 0).data() + p;
            k.out[j] = b.output(j, 0).data();
            k.bind(j, &b.lane(j));
        }
        lp::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<2>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], in[1], p.period, sums);
    }
};

}  // namespace kelvox::indicators::vwma

KELVOX_LANE_ENTRY_POINTS(vwma, ::kelvox::indicators::vwma::VwmaDriver)
