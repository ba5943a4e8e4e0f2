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
#include "kernels/chains.hpp"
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
    wma::Multipliers mult[W];

    // Lane k carries the sums of *s.
    void bind(std::size_t k, wma::State* s) {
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

}  // namespace kelvox::indicators::wma_simd
