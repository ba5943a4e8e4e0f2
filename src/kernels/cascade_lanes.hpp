// Lane kernel of the chained exponential smoothings (DEMA: two stages, TEMA:
// three): every stage smooths the one before it with the same per-lane
// (alpha, 1 - alpha), each step fma(prev, 1 - alpha, alpha * x) with the
// product rounded first, exactly the single-series step. Outputs per lane, in
// the order of the lane's output windows:
//   two stages:   [2 ema1 - ema2, ema1]
//   three stages: [3 ema1 - 3 ema2 + ema3, 2 ema1 - ema2, ema1]
// the last one or two optional (an empty window is an output not requested).
//
// Lanes go in pairs through two-lane vectors, two steps at a time, through the
// block transposes of lane_blocks.hpp: every load and store moves two
// consecutive values of one lane. A step's operations are the
// scalar ones lane by lane, so each lane keeps the bits of a single-series
// run. Several pairs run interleaved to cover the latency of the smoothing
// chains; their number is a compromise with the register file (a stage value
// per pair and stage, and the constants).
#pragma once
#include <array>
#include <cstddef>

#include "core/internal_error.hpp"
#include "kernels/lane_blocks.hpp"
#include "lanes/road_train.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::simd_indicators::cascade {

namespace rt = road_train;
using V2 = math::LaneVector<2>;

// Where one group of G lanes reads and writes; optional outputs are null when
// not requested.
template <std::size_t G>
struct Windows {
    std::array<const double*, G> in{};
    std::array<double*, G> top{};
    std::array<double*, G> mid{};  // three stages only: 2 ema1 - ema2
    std::array<double*, G> ema{};
};

// One step of the stages of one pair; `out` gets [top, mid, ema1].
template <std::size_t D>
inline void pair_step(std::array<V2, D>& e, const V2& a, const V2& b, const V2& x, std::array<V2, 3>& out) {
    e[0] = math::fma(e[0], b, a * x);
    e[1] = math::fma(e[1], b, a * e[0]);
    if constexpr (D == 3) {
        e[2] = math::fma(e[2], b, a * e[1]);
        out[0] = math::fma(e[0], V2(3.0), math::fma(e[1], V2(-3.0), e[2]));
        out[1] = math::fma(e[0], V2(2.0), -e[1]);
    } else {
        out[0] = math::fma(e[0], V2(2.0), -e[1]);
    }
    out[2] = e[0];
}

// G lanes (G / 2 pairs) over `steps` values. stage[s][k] is stage s of lane
// k, updated in place. Shared: every lane reads in[0] (one series, several
// option sets). Mid and Ema: which optional outputs to write.
template <std::size_t D, std::size_t G, bool Shared, bool Mid, bool Ema>
[[gnu::noinline]] void advance(const Windows<G>& w, std::array<std::array<double, G>, D>& stage,
                               const std::array<double, G>& alpha, const std::array<double, G>& beta,
                               std::size_t steps) {
    static_assert(G % 2 == 0 && (D == 2 || D == 3));
    constexpr std::size_t P = G / 2;
    std::array<std::array<V2, D>, P> e;
    std::array<V2, P> a, b;
    for (std::size_t j = 0; j < P; ++j) {
        for (std::size_t s = 0; s < D; ++s) e[j][s] = V2(stage[s][2 * j], stage[s][2 * j + 1]);
        a[j] = V2(alpha[2 * j], alpha[2 * j + 1]);
        b[j] = V2(beta[2 * j], beta[2 * j + 1]);
    }
    std::size_t i = 0;
    for (; i + 2 <= steps; i += 2) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < P; ++j) {
            V2 x0, x1;
            if constexpr (Shared) {
                x0 = V2(w.in[0][i]);
                x1 = V2(w.in[0][i + 1]);
            } else {
                const auto [s0, s1] = lane_blocks::load_2x2(w.in[2 * j] + i, w.in[2 * j + 1] + i);
                x0 = s0;
                x1 = s1;
            }
            std::array<V2, 3> o0, o1;
            pair_step<D>(e[j], a[j], b[j], x0, o0);
            pair_step<D>(e[j], a[j], b[j], x1, o1);
            lane_blocks::store_2x2(w.top[2 * j] + i, w.top[2 * j + 1] + i, o0[0], o1[0]);
            if constexpr (Mid) lane_blocks::store_2x2(w.mid[2 * j] + i, w.mid[2 * j + 1] + i, o0[1], o1[1]);
            if constexpr (Ema) lane_blocks::store_2x2(w.ema[2 * j] + i, w.ema[2 * j + 1] + i, o0[2], o1[2]);
        }
    }
    if (i < steps) {
        for (std::size_t j = 0; j < P; ++j) {
            const V2 x = Shared ? V2(w.in[0][i]) : lane_blocks::load_lanes(w.in[2 * j] + i, w.in[2 * j + 1] + i);
            std::array<V2, 3> o;
            pair_step<D>(e[j], a[j], b[j], x, o);
            lane_blocks::store_lanes(w.top[2 * j] + i, w.top[2 * j + 1] + i, o[0]);
            if constexpr (Mid) lane_blocks::store_lanes(w.mid[2 * j] + i, w.mid[2 * j + 1] + i, o[1]);
            if constexpr (Ema) lane_blocks::store_lanes(w.ema[2 * j] + i, w.ema[2 * j + 1] + i, o[2]);
        }
    }
    for (std::size_t j = 0; j < P; ++j)
        for (std::size_t s = 0; s < D; ++s) {
            stage[s][2 * j] = e[j][s][0];
            stage[s][2 * j + 1] = e[j][s][1];
        }
}

// Lanes per kernel call.
inline constexpr std::size_t group = 4;

// W lanes of one scheduler batch, W >= 2. stage[s] points at W values (stage
// s of lanes 0 .. W - 1), alpha and beta hold W values. The batch's windows
// must agree: every input window (lane 0's alone when Shared) and every top
// window hold `steps` values, and each optional output is requested in all
// lanes or in none (internal error otherwise).
template <std::size_t D, std::size_t W, bool Shared>
void run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs, const std::array<double*, D>& stage,
         const std::array<double, W>& alpha, const std::array<double, W>& beta, std::size_t steps) {
    static_assert(W >= 2);
    constexpr std::size_t G = W < group ? W : group;
    // Optional outputs: index 1 (and 2) of each lane's windows.
    constexpr std::size_t mid_at = 1;
    constexpr std::size_t ema_at = D - 1;
    const bool mid = D == 3 && !outputs[0][mid_at].empty();
    const bool ema = !outputs[0][ema_at].empty();
    for (std::size_t k = 0; k < W; ++k) {
        ensure(outputs[k].size() == D && outputs[k][0].size() == steps, "cascade: output windows of another length");
        ensure(inputs[Shared ? 0 : k][0].size() == steps, "cascade: input window of another length");
        if constexpr (D == 3)
            ensure(outputs[k][mid_at].size() == (mid ? steps : 0), "cascade: optional output in some lanes only");
        ensure(outputs[k][ema_at].size() == (ema ? steps : 0), "cascade: optional output in some lanes only");
    }
    for (std::size_t g = 0; g < W; g += G) {
        Windows<G> w;
        std::array<std::array<double, G>, D> st;
        std::array<double, G> a, b;
        for (std::size_t k = 0; k < G; ++k) {
            w.in[k] = inputs[Shared ? 0 : g + k][0].data();
            w.top[k] = outputs[g + k][0].data();
            if (mid) w.mid[k] = outputs[g + k][mid_at].data();
            if (ema) w.ema[k] = outputs[g + k][ema_at].data();
            for (std::size_t s = 0; s < D; ++s) st[s][k] = stage[s][g + k];
            a[k] = alpha[g + k];
            b[k] = beta[g + k];
        }
        if constexpr (D == 3) {
            if (mid && ema)
                advance<D, G, Shared, true, true>(w, st, a, b, steps);
            else if (mid)
                advance<D, G, Shared, true, false>(w, st, a, b, steps);
        }
        if (!mid && ema)
            advance<D, G, Shared, false, true>(w, st, a, b, steps);
        else if (!mid)
            advance<D, G, Shared, false, false>(w, st, a, b, steps);
        for (std::size_t k = 0; k < G; ++k)
            for (std::size_t s = 0; s < D; ++s) stage[s][g + k] = st[s][k];
    }
}

}  // namespace kelvox::indicators::simd_indicators::cascade
