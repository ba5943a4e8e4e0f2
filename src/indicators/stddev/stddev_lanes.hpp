// STDDEV over N series or N periods at once on the lane runners. A
// multi-series run sums the warm-up windows of all series together in lanes
// without fusing the squares, so a series' results can differ from the
// single-series ones in the last bits; a multi-option run warms each option
// set up with the single-series (fused) warm-up and so gets exactly the
// single-series outputs and state. The steady-state steps are the
// single-series slide and deviation per lane, run in transposed blocks.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/stddev/stddev.hpp"
#include "indicators/stddev/stddev_simd.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::stddev {

struct LaneParams {
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 1 / period
};

// The lane description of STDDEV: the lane state is the pair of running sums.
// Outputs per unit: [stddev, sma], sma empty unless optional output 0 is
// selected.
struct StddevDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = stddev::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? 1.0 / static_cast<double>(p) : 0.0};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        return unit(in[0], p, warm_up(in[0].data(), p.period), sel);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        math::LaneVector<N> sum, sum_sq;
        stddev_simd::warm_up<N>(series, p.period, sum, sum_sq);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(series[i], p, Lane{sum[i], sum_sq[i]}, sel);
        return seeds;
    }

    // Every lane reads its own window: `period` values of history, then the
    // step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        ensure(b.outputs[0].size() > 1, "stddev: sma window missing");
        const bool with_sma = !b.outputs[0][1].empty();
        std::array<const double*, W> enter, leave;
        std::array<double*, W> dev, mean;
        std::array<double, W> sum, sum_sq, m;
        for (std::size_t k = 0; k < W; ++k) {
            const std::uint64_t p = b.params[k]->period;
            ensure(b.inputs[k][0].size() == p + b.steps && b.outputs[k][0].size() == b.steps,
                   "stddev: lane windows disagree");
            m[k] = b.params[k]->multiplier;
            leave[k] = b.inputs[k][0].data();
            enter[k] = leave[k] + p;
            dev[k] = b.outputs[k][0].data();
            mean[k] = b.outputs[k][1].data();
            sum[k] = b.lanes[k]->sum;
            sum_sq[k] = b.lanes[k]->sum_sq;
        }
        if constexpr (W == 1)
            run_lanes<1>(with_sma, enter, leave, dev, mean, sum, sum_sq, m, b.steps);
        else
            stddev_simd::run_blocks<W>(with_sma, enter, leave, dev, mean, sum, sum_sq, m, b.steps);
        for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = Lane{sum[k], sum_sq[k]};
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.period, sums.sum, sums.sum_sq, p.multiplier);
    }

private:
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

}  // namespace kelvox::indicators::stddev

KELVOX_LANE_ENTRY_POINTS(stddev, ::kelvox::indicators::stddev::StddevDriver)
