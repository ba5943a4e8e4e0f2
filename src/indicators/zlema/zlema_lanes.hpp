// ZLEMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series seed (the value at position lag - 1); the
// steady phase runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/zlema/zlema.hpp"
#include "indicators/zlema/zlema_simd.hpp"
#include "kernels/lane_blocks.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::zlema {

// G lanes (G / 2 pairs) over their own windows: x[k] points at lane k's
// new values, y[k] at the values lag positions earlier. Pairs of lanes share
// two-lane vectors, two steps at a time (the block transposes), each lane doing exactly the
// single-series step; two pairs interleaved cover the latency of the fused
// step. A leaf function, so the running values stay in registers.
template <std::size_t G>
[[gnu::noinline]] void pairs_step(const std::array<const double*, G>& x, const std::array<const double*, G>& y,
                                  const std::array<double*, G>& out, std::array<double, G>& z,
                                  const std::array<double, G>& per, const std::array<double, G>& alpha,
                                  std::size_t steps) {
    using V2 = math::LaneVector<2>;
    constexpr std::size_t P = G / 2;
    std::array<V2, P> v, pr, al;
    for (std::size_t j = 0; j < P; ++j) {
        v[j] = V2(z[2 * j], z[2 * j + 1]);
        pr[j] = V2(per[2 * j], per[2 * j + 1]);
        al[j] = V2(alpha[2 * j], alpha[2 * j + 1]);
    }
    const auto step = [](const V2& prev, const V2& pr, const V2& al, const V2& xi, const V2& yi) {
        return math::fma(prev, pr, al * (xi + (xi - yi)));
    };
    std::size_t i = 0;
    for (; i + 2 <= steps; i += 2) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < P; ++j) {
            const auto [x0, x1] = lane_blocks::load_2x2(x[2 * j] + i, x[2 * j + 1] + i);
            const auto [y0, y1] = lane_blocks::load_2x2(y[2 * j] + i, y[2 * j + 1] + i);
            const V2 z0 = step(v[j], pr[j], al[j], x0, y0);
            v[j] = step(z0, pr[j], al[j], x1, y1);
            lane_blocks::store_2x2(out[2 * j] + i, out[2 * j + 1] + i, z0, v[j]);
        }
    }
    if (i < steps)
        for (std::size_t j = 0; j < P; ++j) {
            v[j] = step(v[j], pr[j], al[j], lane_blocks::load_lanes(x[2 * j] + i, x[2 * j + 1] + i),
                        lane_blocks::load_lanes(y[2 * j] + i, y[2 * j + 1] + i));
            lane_blocks::store_lanes(out[2 * j] + i, out[2 * j + 1] + i, v[j]);
        }
    for (std::size_t j = 0; j < P; ++j) {
        z[2 * j] = v[j][0];
        z[2 * j + 1] = v[j][1];
    }
}

// The lane description of ZLEMA: the lane state is the running record.
struct ZlemaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = zlema::State;
    using Params = Derived;
    // The period is tested before any length.
    static constexpr bool range_first = true;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return derive(o[0]);
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.half, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = zlema::State{x[p.lag - 1], p.per, p.alpha};
        s.lookback = p.lag;
        s.in_pos = p.lag;
        s.outputs.emplace_back(x.size() - p.lag);
        return s;
    }

    // Each lane reads its own window: `lag` history values, then the step's
    // new values. One lane runs the single-series step; more run in pairs,
    // two pairs per kernel call.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.inputs[k][0].size() == b.params[k]->lag + b.steps && b.outputs[k][0].size() == b.steps,
                   "zlema: windows of another length");
        if constexpr (W == 1) {
            Lane& st = *b.lanes[0];
            st.zlema = advance(b.inputs[0][0].data(), b.outputs[0][0].data(), b.steps, b.params[0]->lag, st.per,
                               st.multiplier, st.zlema);
        } else {
            auto s = zlema_simd::SimdState<W>::create(b.lanes);
            constexpr std::size_t G = W < 4 ? W : 4;
            for (std::size_t g = 0; g < W; g += G) {
                std::array<const double*, G> x, y;
                std::array<double*, G> out;
                std::array<double, G> z, per, alpha;
                for (std::size_t j = 0; j < G; ++j) {
                    y[j] = b.inputs[g + j][0].data();
                    x[j] = y[j] + b.params[g + j]->lag;
                    out[j] = b.outputs[g + j][0].data();
                    z[j] = s.zlema[g + j];
                    per[j] = s.per[g + j];
                    alpha[j] = s.multiplier[g + j];
                }
                pairs_step<G>(x, y, out, z, per, alpha, b.steps);
                for (std::size_t j = 0; j < G; ++j) s.zlema[g + j] = z[j];
            }
            s.write_states(b.lanes);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return IndicatorState::create(in[0], lane, p.lag);
    }
};

}  // namespace kelvox::indicators::zlema

KELVOX_LANE_ENTRY_POINTS(zlema, ::kelvox::indicators::zlema::ZlemaDriver)
