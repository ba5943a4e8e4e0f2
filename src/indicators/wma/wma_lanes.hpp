// WMA over N series or N periods at once on the lane runners. A multi-series
// run sums the warm-up windows of all series together in a warm-up pass, a
// multi-option run warms each option set up with the single-series sums; the
// steady state runs in lanes, every lane doing exactly the single-series
// operations in the same order.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/wma/wma.hpp"
#include "kernels/chains.hpp"
#include "kernels/seed_pass.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::wma {

namespace lp = kernels::lane_packs;

// W weighted windows as a chain kernel, each lane with its own entering and
// leaving values and its own multipliers, doing exactly the single-series
// step: weighted = (weighted - sum) + w * x_new; wma = weighted / d (a true
// division); sum = sum + (x_new - x_old); sma = m * sum. The product
// w * x_new and the difference are formed along time before the transpose,
// the division and the scale after it; only the two adds per sum are chained.
// Lane k enters enter[k][i] and drops leave[k][i] at step i; with `Sma` it
// writes the window mean too.
template <std::size_t W, bool Sma>
struct SumsKernel : lp::RunningValues<W, 2>, lp::SlidingWindows<W> {  // value[0][k], value[1][k]: lane k's sums
    static constexpr std::size_t ins = 2, outs = Sma ? 2 : 1;
    double* wma_out[W];
    double* sma_out[W];
    Multipliers mult[W];

    // Lane k carries the sums of *s.
    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->sum;
        this->value[1][k] = &s->weighted_sum;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> x_new = this->template entering<V>(lane, i);
        x[0] = lp::broadcast<V>(mult[lane].top_weight) * x_new;
        x[1] = x_new - this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[outs]) const {
        lp::Pack<V>& sum = c.value[0];
        lp::Pack<V>& weighted_sum = c.value[1];
        weighted_sum = (weighted_sum - sum) + x[0];
        y[0] = weighted_sum;
        sum = sum + x[1];
        if constexpr (Sma) y[1] = sum;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(wma_out[lane] + i, y[0] / lp::broadcast<V>(mult[lane].weight_total));
        if constexpr (Sma) lp::store<V>(sma_out[lane] + i, lp::broadcast<V>(mult[lane].inv_period) * y[1]);
    }
};

// The sums of one series' first values as a seed of the lanes' warm-up pass:
// value i weighted by (i + 1) along time, product first, both sums from 0.0
// in index order, as State::init_state.
struct Seed {
    static constexpr std::size_t values = 2, ins = 2;

    template <std::size_t V>
    void read(const double* x, std::size_t i, lp::Pack<V> (&in)[2]) const {
        in[0] = lp::load<V>(x + i);
        in[1] = lp::make_pack<V>([&](std::size_t k) { return static_cast<double>(i + k + 1); }) * in[0];
    }
    template <class D>
    void step(D (&v)[2], const D (&in)[2]) const {
        v[0] = v[0] + in[0];
        v[1] = v[1] + in[1];
    }
};

// The sums of the first `count` values of N series, in a warm-up pass; lane
// for lane what State::init_state gives. Every series must hold `count`
// values (internal error otherwise).
template <std::size_t N>
std::array<State, N> warm_up(const std::array<common::Slice, N>& series, std::uint64_t count) {
    std::array<const double*, N> from;
    for (std::size_t k = 0; k < N; ++k) {
        ensure(series[k].size() >= count, "wma: series shorter than the warm-up");
        from[k] = series[k].data();
    }
    std::array<std::array<double, 2>, N> sums{};
    lp::seed_series<N>(Seed{}, from, count, sums);
    std::array<State, N> out;
    for (std::size_t k = 0; k < N; ++k) out[k] = State{sums[k][0], sums[k][1]};
    return out;
}

// The lane description of WMA: the lane state is the pair of window sums.
// Outputs per unit: [wma, sma], sma empty unless optional output 0 is selected.
struct WmaDriver : lanes::SpecFacts<1, IndicatorState, wma::Options> {
    using Lane = wma::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        return unit(in[0], p, Lane::init_state(in[0].first(p.period)), sel);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const auto warm = warm_up<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(series[i], p, warm[i], sel);
        return seeds;
    }

    // Every lane reads its own window: `period` values of history, then the
    // step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(!b.output(0, 1).empty(), [&]<bool On>() { run_sums<W, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], multipliers_for(p.period), p.period, sums);
    }

private:
    template <std::size_t W, bool Sma>
    static void run_sums(const lanes::Batch<W, Lane, Params>& b) {
        SumsKernel<W, Sma> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data(), p);
            k.wma_out[j] = b.output(j, 0).data();
            k.sma_out[j] = Sma ? b.output_or_null(j, 1) : nullptr;
            ensure(!Sma || k.sma_out[j] != nullptr, "wma: sma window missing");
            k.bind(j, &b.lane(j));
            k.mult[j] = multipliers_for(p);
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    // A unit that joins after `period` values, keeping them as history.
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& sums, common::OptionalOutputs sel) {
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::after(sums, p.period, common::allocate_outputs({count}, sel, {count}));
    }
};

}  // namespace kelvox::indicators::wma

KELVOX_LANE_ENTRY_POINTS(wma, ::kelvox::indicators::wma::WmaDriver)
