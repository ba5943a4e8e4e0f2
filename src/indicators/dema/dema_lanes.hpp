// DEMA over N series or N periods at once on the lane runners. Each unit is
// warmed up by the single-series warm-up; the steady phase runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the bits
// a single-series call gives.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/dema/dema.hpp"
#include "indicators/dema/dema_simd.hpp"
#include "indicators/ema/ema.hpp"
#include "kernels/cascade_lanes.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::dema {

// The lane description of DEMA: the lane state is the pair of EMAs.
struct DemaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = dema::State;
    // The period and (alpha, 1 - alpha), as the exponential smoothings keep them.
    using Params = simd_indicators::smoothing::Params;
    // The period is tested before any length.
    static constexpr bool range_first = true;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? ema::multipliers_for(p) : std::array<double, 2>{0.0, 0.0}};
    }
    static std::uint64_t min_len(const Params& p) { return dema::min_len(p.period); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // Outputs [dema, ema]. The lanes start at position 2p - 2, where the EMA
    // slot is p - 2 ahead of the DEMA slot. Period 1 steps its seed position
    // once more here (as the single-series path does), so its lanes start at
    // position 1, whose EMA slot is one behind the DEMA slot.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::uint64_t n = x.size();
        const std::uint64_t m = n - 2 * p.period + 2;
        lanes::Seed<Lane> s;
        s.outputs.resize(2);
        s.outputs[0].resize(m);
        if (sel.get(0)) s.outputs[1].resize(n - p.period);
        s.lane = dema::State::init_state(x, m, p.period, s.outputs[1]);
        if (p.period == 1) {
            s.lane = dema::run(x.data(), s.outputs[0].data(), nullptr, 1, p.multipliers[0], p.multipliers[1], s.lane);
            s.in_pos = 1;
            s.out_pos = 1;
            s.out_shift[1] = -1;
        } else {
            s.in_pos = 2 * p.period - 2;
            s.out_shift[1] = static_cast<std::int64_t>(p.period - 2);
        }
        return s;
    }

    // W lanes, each over its own series (Shared false) or all over lane 0's
    // window of the one series (Shared true: the scheduler keeps the running
    // option sets at one position).
    template <std::size_t W, bool Shared>
    static void step(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W == 1) {
            const auto& out = b.outputs[0];
            ensure(b.inputs[0][0].size() == b.steps && (out[1].empty() || out[1].size() == b.steps),
                   "dema: windows of another length");
            const auto& m = b.params[0]->multipliers;
            *b.lanes[0] = dema::run(b.inputs[0][0].data(), out[0].data(), out[1].empty() ? nullptr : out[1].data(),
                                    b.steps, m[0], m[1], *b.lanes[0]);
        } else {
            auto s = dema_simd::SimdState<W>::create(b.lanes);
            std::array<double, W> alpha, beta;
            for (std::size_t k = 0; k < W; ++k) {
                alpha[k] = b.params[k]->multipliers[0];
                beta[k] = b.params[k]->multipliers[1];
            }
            simd_indicators::cascade::run<2, W, Shared>(b.inputs, b.outputs, {&s.ema1[0], &s.ema2[0]}, alpha, beta, b.steps);
            s.write_states(b.lanes);
        }
    }
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        step<W, false>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        step<W, true>(b);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return IndicatorState{lane, p.multipliers};
    }
};

}  // namespace kelvox::indicators::dema

KELVOX_LANE_ENTRY_POINTS(dema, ::kelvox::indicators::dema::DemaDriver)
