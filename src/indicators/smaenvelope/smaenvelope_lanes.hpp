// SMA envelope over N series or N option sets at once on the lane runners.
// Each unit is seeded with the single-series warm-up sum; the lanes run the
// single-series step, so every unit gets the bits a single-series call gives.
#pragma once
#include <span>

#include "indicators/smaenvelope/smaenvelope.hpp"
#include "kernels/total_chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::smaenvelope {

namespace lp = kernels::lane_packs;

// W running sums; only the add is chained. The difference of the entering
// and the leaving value is formed along time before the transpose, the
// bands after it, V steps per instruction.
template <std::size_t W>
struct EnvelopeKernel : lp::WindowSumKernel<W> {  // value: the running sum
    static constexpr std::size_t streams = 5;  // enter, leave, lower, middle, upper
    double* lower[W];
    double* middle[W];
    double* upper[W];
    double mean_factor[W];
    double band_factor[W];

    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        const Bands<lp::Pack<V>> b =
            bands(y[0], lp::broadcast<V>(mean_factor[lane]), lp::broadcast<V>(band_factor[lane]));
        lp::store<V>(lower[lane] + i, b.lower);
        lp::store<V>(middle[lane] + i, b.middle);
        lp::store<V>(upper[lane] + i, b.upper);
    }
};

struct SmaEnvelopeDriver : lanes::SpecFacts<1, IndicatorState, smaenvelope::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::summed(x, p.period, common::allocate_outputs({count, count, count}));
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        EnvelopeKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            const Params& p = b.param(j);
            k.slide_over(j, b.input(j, 0).data(), p.period);
            k.lower[j] = b.output(j, 0).data();
            k.middle[j] = b.output(j, 1).data();
            k.upper[j] = b.output(j, 2).data();
            k.value[j] = &b.lane(j);
            k.factor[j] = multiplier_for(p.period);
            k.mean_factor[j] = k.factor[j];
            k.band_factor[j] = p.band_factor;
        }
        lp::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, sum, multiplier_for(p.period), p.band_factor);
    }
};

}  // namespace kelvox::indicators::smaenvelope

KELVOX_LANE_ENTRY_POINTS(smaenvelope, ::kelvox::indicators::smaenvelope::SmaEnvelopeDriver)
