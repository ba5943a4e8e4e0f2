// The lane form of rsi::State: L states side by side in lane vectors.
// Every lane runs rsi::step, so every lane gives the single-series bits.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/rsi/rsi.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::rsi_simd {

// L states side by side: lane i holds state i.
template <std::size_t L>
struct SimdState {
    using V = math::LaneVector<L>;
    V up_sum;
    V down_sum;
    V prev_real;

    // Gathers lanes 0 .. L-1 from the first L states.
    static SimdState create(std::span<rsi::State* const> states) {
        ensure(states.size() >= L, "rsi: lane state needs one state per lane");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.up_sum[k] = states[k]->up_sum;
            s.down_sum[k] = states[k]->down_sum;
            s.prev_real[k] = states[k]->prev_real;
        }
        return s;
    }

    // Scatters lanes 0 .. L-1 back into the first L states.
    void write_states(std::span<rsi::State* const> states) const {
        ensure(states.size() >= L, "rsi: lane state needs one state per lane");
        for (std::size_t k = 0; k < L; ++k) *states[k] = lane(k);
    }

    rsi::State lane(std::size_t k) const { return rsi::State{up_sum[k], down_sum[k], prev_real[k]}; }

    // One step of every lane with new values x and per-lane weights (h, l).
    V step(const V& x, const V& h, const V& l) { return rsi::step(up_sum, down_sum, prev_real, x, h, l); }
};

}  // namespace kelvox::indicators::rsi_simd
