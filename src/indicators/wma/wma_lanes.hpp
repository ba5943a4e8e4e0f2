// WMA over N series or N periods at once on the lane runners. A multi-series
// run sums the warm-up windows of all series together in lanes, a
// multi-option run warms each option set up with the single-series sums; the
// steady state runs in lanes, every lane doing exactly the single-series
// operations in the same order.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/wma/wma.hpp"
#include "indicators/wma/wma_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::wma {

struct LaneParams {
    std::uint64_t period = 0;
    Multipliers multipliers;
};

// The lane description of WMA: the lane state is the pair of window sums.
// Outputs per unit: [wma, sma], sma empty unless optional output 0 is selected.
struct WmaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = wma::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? multipliers_for(p) : Multipliers{}};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        return unit(in[0], p, Lane::init_state(in[0].first(p.period)), sel);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const auto warm = wma_simd::SimdState<N>::init_state(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i)
            seeds[i] = unit(series[i], p, Lane{warm.sum[i], warm.weighted_sum[i]}, sel);
        return seeds;
    }

    // Every lane reads its own window: `period` values of history, then the
    // step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        ensure(b.outputs[0].size() > 1, "wma: sma window missing");
        if (b.outputs[0][1].empty())
            run_sums<W, false>(b);
        else
            run_sums<W, true>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.multipliers, p.period, sums);
    }

private:
    template <std::size_t W, bool Sma>
    static void run_sums(const lanes::Batch<W, Lane, Params>& b) {
        wma_simd::SumsKernel<W, Sma> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.params[j]->period;
            k.slide_over(j, b.inputs[j][0], p, b.steps, "wma: lanes of unequal step");
            ensure(b.outputs[j][0].size() == b.steps, "wma: lanes of unequal step");
            ensure(!Sma || (b.outputs[j].size() > 1 && b.outputs[j][1].size() == b.steps), "wma: sma window missing");
            k.wma_out[j] = b.outputs[j][0].data();
            k.sma_out[j] = Sma ? b.outputs[j][1].data() : nullptr;
            k.bind(j, b.lanes[j]);
            k.mult[j] = b.params[j]->multipliers;
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    // A unit that joins after `period` values, keeping them as history.
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& sums, common::OptionalOutputs sel) {
        const std::size_t count = x.size() - p.period;
        lanes::Seed<Lane> s;
        s.lane = sums;
        s.lookback = p.period;
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({count}, sel, {count});
        return s;
    }
};

}  // namespace kelvox::indicators::wma

KELVOX_LANE_ENTRY_POINTS(wma, ::kelvox::indicators::wma::WmaDriver)
