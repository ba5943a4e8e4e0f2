// STDDEV over N series or N periods at once on the lane runners. A
// multi-series run sums the warm-up windows of all series together in a
// warm-up pass without fusing the squares, so a series' results can differ
// from the single-series ones in the last bits; a multi-option run warms each option
// set up with the single-series (fused) warm-up and so gets exactly the
// single-series outputs and state. The steady-state steps are the
// single-series slide and deviation per lane, run in transposed blocks.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/stddev/stddev.hpp"
#include "indicators/stddev/stddev_window_lanes.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::stddev {

// The lane description of STDDEV: the lane state is the pair of running sums.
// Outputs per unit: [stddev, sma], sma empty unless optional output 0 is
// selected.
struct StddevDriver : lanes::SpecFacts<1, IndicatorState, stddev::Options> {
    using Lane = stddev::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        return unit(in[0], p, warm_up(in[0].data(), p.period), sel);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const auto sums = stddev::window_lanes::warm_up<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(series[i], p, sums[i], sel);
        return seeds;
    }

    // Every lane reads its own window: `period` values of history, then the
    // step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(!b.output(0, 1).empty(), [&]<bool On>() { run_kernel<W, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.period, sums.sum, sums.sum_sq, multiplier_for(p.period));
    }

private:
    template <std::size_t W, bool Sma>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        stddev::window_lanes::DeviationKernel<W, Sma> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::uint64_t p = b.param(j).period;
            k.slide_over(j, b.input(j, 0).data(), p);
            k.dev_out[j] = b.output(j, 0).data();
            k.sma_out[j] = Sma ? b.output_or_null(j, 1) : nullptr;
            ensure(!Sma || k.sma_out[j] != nullptr, "stddev: sma window missing");
            k.bind(j, &b.lane(j), multiplier_for(p));
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    // A unit that joins after `period` values, keeping them as history.
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& sums, common::OptionalOutputs sel) {
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::after(sums, p.period, common::allocate_outputs({count}, sel, {count}));
    }
};

}  // namespace kelvox::indicators::stddev

KELVOX_LANE_ENTRY_POINTS(stddev, ::kelvox::indicators::stddev::StddevDriver)
