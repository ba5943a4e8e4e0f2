// SMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up sum; the steady state runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the bits
// a single-series call gives.
#pragma once
#include <array>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/sma/sma.hpp"
#include "kernels/chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::sma {

namespace lp = kernels::lane_packs;

// W running sums as a chain kernel: per lane the single-series step, the
// difference of the entering and the leaving value first (along time, before
// the transpose), then the add, then the scale. Lane k enters enter[k][i] and
// drops leave[k][i] at step i.
template <std::size_t W>
struct SumKernel : lp::RunningValue<W>, lp::SlidingWindows<W> {  // value: the running sum; factor: 1 / period
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = 3;  // enter, leave, out
    double* out[W];
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = this->template entering<V>(lane, i) - this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(lp::RunningCarry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.value = c.value + x[0];
        y[0] = c.factor * c.value;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lane description of SMA: the lane state is the running sum.
struct SmaDriver : lanes::SpecFacts<1, IndicatorState, sma::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        return kernels::window_seed::summed(x, p.period, common::allocate_outputs({x.size() - p.period}));
    }

    // Every lane reads its own window: `period` values of history, then the
    // step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        SumKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data(), p);
            k.out[j] = b.output(j, 0).data();
            k.value[j] = &b.lane(j);
            k.factor[j] = multiplier_for(p);
        }
        lp::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum, multiplier_for(p.period));
    }
};

}  // namespace kelvox::indicators::sma

KELVOX_LANE_ENTRY_POINTS(sma, ::kelvox::indicators::sma::SmaDriver)
