// The lane form of wma::State: L window sums and L weighted sums side by side,
// lane k belonging to state k. The multi-asset and multi-option WMA runs use
// it, and HMA's lane states embed it for their two windows.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/common.hpp"
#include "indicators/wma/wma.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::wma_simd {

template <std::size_t L>
    requires math::ValidLanes<L>
struct SimdState {
    math::LaneVector<L> sum;           // lane k: states[k].sum
    math::LaneVector<L> weighted_sum;  // lane k: states[k].weighted_sum

    // The sums of the first `count` values of each series, in lanes: from 0.0,
    // value i adds to the sum and, times the weight (double(i) + 1.0), product
    // first, to the weighted sum; lane for lane what wma::State::init_state
    // gives. Every series must hold `count` values (internal error otherwise).
    static SimdState init_state(const std::array<common::Slice, L>& series, std::uint64_t count) {
        for (const auto& x : series) ensure(x.size() >= count, "wma: series shorter than the warm-up");
        SimdState s{math::LaneVector<L>(0.0), math::LaneVector<L>(0.0)};
        for (std::uint64_t i = 0; i < count; ++i) {
            // Gathered into an array, then loaded: filling a lane vector lane
            // by lane makes g++ 12 at -O3 warn that the vector may be read
            // uninitialised (each lane store reads the whole vector).
            std::array<double, L> xs;
            for (std::size_t k = 0; k < L; ++k) xs[k] = series[k][i];
            const math::LaneVector<L> x(xs);
            const math::LaneVector<L> weight(static_cast<double>(i) + 1.0);
            s.sum = s.sum + x;
            s.weighted_sum = s.weighted_sum + weight * x;
        }
        return s;
    }

    // Gathers lane k from *states[k]; exactly L states (internal error otherwise).
    static SimdState create(std::span<wma::State* const> states) {
        ensure(states.size() == L, "wma: lane count and state count differ");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.sum[k] = states[k]->sum;
            s.weighted_sum[k] = states[k]->weighted_sum;
        }
        return s;
    }

    // Writes lane k into *states[k], k = 0, 1, ... in order. Fewer than L
    // states stop the call at the first missing one, after the lanes before
    // it are written; states after the L-th are not touched.
    void write_states(std::span<wma::State* const> states) const {
        for (std::size_t k = 0; k < L; ++k) {
            ensure(k < states.size(), "wma: fewer states than lanes");
            states[k]->sum = sum[k];
            states[k]->weighted_sum = weighted_sum[k];
        }
    }
};

// W windows advanced together, each lane with its own entering and leaving
// values and its own multipliers, doing exactly the single-series step:
// weighted = (weighted - sum) + w * x_new; wma = weighted / d (a true
// division); sum = sum + (x_new - x_old); sma = m * sum.
// Blocks of steps run in two passes: the running sums as W independent
// register chains, leaving each raw weighted sum (and sum) in its output
// slot, then per lane one contiguous pass of divisions (and products) that
// packs into vector instructions. Same operations on the same values, so the
// bits are those of the single-series path. A leaf function.
template <std::size_t W>
[[gnu::noinline]] void lanes_step(const std::array<const double*, W>& enter, const std::array<const double*, W>& leave,
                                  const std::array<double*, W>& wma_out, const std::array<double*, W>& sma_out,
                                  bool with_sma, std::array<double, W>& sum, std::array<double, W>& wsum,
                                  const std::array<wma::Multipliers, W>& mult, std::size_t steps) {
    constexpr std::size_t block = 128;
    std::array<double, W> s = sum, ws = wsum, w;
    for (std::size_t k = 0; k < W; ++k) w[k] = mult[k].top_weight;
    for (std::size_t b0 = 0; b0 < steps; b0 += block) {
        const std::size_t b1 = steps - b0 < block ? steps : b0 + block;
        // WmaDriver in groups of G: enough chains to hide the add latency, few
        // enough to stay in registers.
        constexpr std::size_t G = W < 4 ? W : 4;
        for (std::size_t g = 0; g < W; g += G) {
            double gs[G], gws[G], gw[G];
            const double* gin[G];
            const double* gout[G];
            double* gwo[G];
            double* gso[G];
            for (std::size_t j = 0; j < G; ++j) {
                gs[j] = s[g + j], gws[j] = ws[g + j], gw[j] = w[g + j];
                gin[j] = enter[g + j], gout[j] = leave[g + j], gwo[j] = wma_out[g + j], gso[j] = sma_out[g + j];
            }
            if (with_sma) {
                for (std::size_t i = b0; i < b1; ++i)
                    for (std::size_t j = 0; j < G; ++j) {
                        const double x_new = gin[j][i];
                        gws[j] = (gws[j] - gs[j]) + gw[j] * x_new;
                        gwo[j][i] = gws[j];
                        gs[j] = gs[j] + (x_new - gout[j][i]);
                        gso[j][i] = gs[j];
                    }
            } else {
                for (std::size_t i = b0; i < b1; ++i)
                    for (std::size_t j = 0; j < G; ++j) {
                        const double x_new = gin[j][i];
                        gws[j] = (gws[j] - gs[j]) + gw[j] * x_new;
                        gwo[j][i] = gws[j];
                        gs[j] = gs[j] + (x_new - gout[j][i]);
                    }
            }
            for (std::size_t j = 0; j < G; ++j) s[g + j] = gs[j], ws[g + j] = gws[j];
        }
        for (std::size_t k = 0; k < W; ++k) {
            const double d = mult[k].weight_total;
            double* o = wma_out[k];
            for (std::size_t i = b0; i < b1; ++i) o[i] = o[i] / d;
            if (with_sma) {
                const double m = mult[k].inv_period;
                double* q = sma_out[k];
                for (std::size_t i = b0; i < b1; ++i) q[i] = m * q[i];
            }
        }
    }
    sum = s;
    wsum = ws;
}

}  // namespace kelvox::indicators::wma_simd
