// The lane form of wma::State: L window sums and L weighted sums side by side,
// lane k belonging to state k. The multi-series WMA run warms its series up
// with it.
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

}  // namespace kelvox::indicators::wma_simd
