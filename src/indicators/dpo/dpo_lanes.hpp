// DPO over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up sum; the lanes run the
// single-series step, so every unit gets the bits a single-series call gives.
#pragma once
#include <span>

#include "core/internal_error.hpp"
#include "indicators/dpo/dpo.hpp"
#include "kernels/total_chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::dpo {

namespace lp = kernels::lane_packs;

// W running sums; only the add is chained. The difference of the entering
// and the leaving value is formed along time before the transpose, the mean
// and the price term after it. With `Sma` the mean is written too.
template <std::size_t W, bool Sma>
struct DpoKernel : lp::WindowSumKernel<W> {  // value: the running sum; factor: 1 / period
    static constexpr std::size_t streams = Sma ? 5 : 4;  // enter, leave, shifted, dpo[, sma]
    const double* shifted[W];
    double* dpo_out[W];
    double* sma_out[W];
    double multiplier[W];

    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        const lp::Pack<V> mean = lp::broadcast<V>(multiplier[lane]) * y[0];
        lp::store<V>(dpo_out[lane] + i, lp::load<V>(shifted[lane] + i) - mean);
        if constexpr (Sma) lp::store<V>(sma_out[lane] + i, mean);
    }
};

struct DpoDriver : lanes::SpecFacts<1, IndicatorState, dpo::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::summed(x, p.period, common::allocate_outputs({count}, sel, {count}));
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(!b.output(0, 1).empty(), [&]<bool On>() { run_sums<W, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sum) {
        return IndicatorState::create(in[0], p.period, shift_for(p.period), sum, multiplier_for(p.period));
    }

private:
    template <std::size_t W, bool Sma>
    static void run_sums(const lanes::Batch<W, Lane, Params>& b) {
        DpoKernel<W, Sma> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data(), p);
            k.shifted[j] = b.input(j, 0).data() + (p - shift_for(p));
            k.dpo_out[j] = b.output(j, 0).data();
            k.sma_out[j] = Sma ? b.output_or_null(j, 1) : nullptr;
            ensure(!Sma || k.sma_out[j] != nullptr, "dpo: sma window missing");
            k.value[j] = &b.lane(j);
            k.factor[j] = multiplier_for(p);
            k.multiplier[j] = k.factor[j];
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::dpo

KELVOX_LANE_ENTRY_POINTS(dpo, ::kelvox::indicators::dpo::DpoDriver)
