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
        const bool with_sma = !b.outputs[0][1].empty();
        std::array<const double*, W> enter, leave;
        std::array<double*, W> wma_out, sma_out;
        std::array<double, W> s, ws;
        std::array<Multipliers, W> mult;
        for (std::size_t k = 0; k < W; ++k) {
            const std::uint64_t p = b.params[k]->period;
            ensure(b.inputs[k][0].size() == p + b.steps && b.outputs[k][0].size() == b.steps,
                   "wma: lanes of unequal step");
            ensure(!with_sma || (b.outputs[k].size() > 1 && b.outputs[k][1].size() == b.steps),
                   "wma: sma window missing");
            leave[k] = b.inputs[k][0].data();
            enter[k] = leave[k] + p;
            wma_out[k] = b.outputs[k][0].data();
            sma_out[k] = with_sma ? b.outputs[k][1].data() : nullptr;
            mult[k] = b.params[k]->multipliers;
            s[k] = b.lanes[k]->sum;
            ws[k] = b.lanes[k]->weighted_sum;
        }
        wma_simd::lanes_step<W>(enter, leave, wma_out, sma_out, with_sma, s, ws, mult, b.steps);
        for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = Lane{s[k], ws[k]};
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.multipliers, p.period, sums);
    }

private:
    // A unit that joins after `period` values, keeping them as history.
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& sums, common::OptionalOutputs sel) {
        const std::size_t count = x.size() - p.period;
        lanes::Seed<Lane> s;
        s.lane = sums;
        s.lookback = p.period;
        s.in_pos = p.period;
        s.outputs.emplace_back(count);
        s.outputs.emplace_back(sel.get(0) ? count : 0);
        return s;
    }
};

}  // namespace kelvox::indicators::wma

KELVOX_LANE_ENTRY_POINTS(wma, ::kelvox::indicators::wma::WmaDriver)
