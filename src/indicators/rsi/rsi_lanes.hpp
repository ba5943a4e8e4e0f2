// RSI over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series seed (the series of a multi-asset run all at
// once, in lanes), then the steady state runs in lanes on the chain
// driver, each lane doing exactly rsi::step; so each unit gets the bits and
// the final state of a single-series call.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "indicators/rsi/rsi.hpp"
#include "indicators/rsi/rsi_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::rsi {

struct LaneParams {
    std::uint64_t period = 0;
    std::array<double, 2> multipliers{0.0, 0.0};  // (h, l)
};

// The lane description of RSI: the lane state is rsi::State; no history
// (the state carries the previous value), so each window holds exactly the
// step's new values.
struct RsiDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = rsi::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? multipliers_for(p) : std::array<double, 2>{0.0, 0.0}};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // NaN fails, on every path.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, Lane::init_state(in[0], p.period));
    }

    // The seeds of all series in lanes.
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets, const Params& p,
                                                        common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t k = 0; k < N; ++k) series[k] = assets[k][0];
        const auto states = rsi_simd::SimdState<N>::init_state(series, p.period).to_states();
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t k = 0; k < N; ++k) seeds[k] = unit(series[k], p, states[k]);
        return seeds;
    }

    // Multi-asset batches: each lane over its own window, one weight pair.
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        const auto [h, l] = b.params[0]->multipliers;
        if constexpr (W == 1) {
            advance(b.inputs[0][0].data(), b.outputs[0][0].data(), b.steps, h, l, *b.lanes[0]);
        } else {
            rsi_simd::RsiKernel<W> k;
            for (std::size_t j = 0; j < W; ++j)
                k.set_lane(j, *b.lanes[j], b.inputs[j][0].data(), b.outputs[j][0].data(), h, l);
            kernels::lane_packs::run_chains<W>(k, b.steps);
        }
    }

    // Multi-option batches: every running option set stands at the same
    // position of the one series (no history), so lane 0's window serves all;
    // each lane has its own weights.
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        const double* x = b.inputs[0][0].data();
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.inputs[k][0].size() == b.steps, "rsi: lanes of one batch out of step");
        if constexpr (W == 1) {
            const auto [h, l] = b.params[0]->multipliers;
            advance(x, b.outputs[0][0].data(), b.steps, h, l, *b.lanes[0]);
        } else {
            rsi_simd::RsiKernel<W> k;
            for (std::size_t j = 0; j < W; ++j) {
                const auto [h, l] = b.params[j]->multipliers;
                k.set_lane(j, *b.lanes[j], x, b.outputs[j][0].data(), h, l);
            }
            kernels::lane_packs::run_chains<W>(k, b.steps);
        }
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& s) {
        return IndicatorState{s, p.multipliers};
    }

private:
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& seed) {
        lanes::Seed<Lane> s;
        s.lane = seed;
        s.lookback = 0;
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }
};

}  // namespace kelvox::indicators::rsi

KELVOX_LANE_ENTRY_POINTS(rsi, ::kelvox::indicators::rsi::RsiDriver)
