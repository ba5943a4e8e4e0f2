// The lane form of W ZLEMA states: the running values and both smoothing
// factors as lane vectors, lane k from the k-th state of a batch.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/zlema/zlema.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::zlema_simd {

template <std::size_t W>
struct SimdState {
    math::LaneVector<W> zlema;
    math::LaneVector<W> per;
    math::LaneVector<W> multiplier;

    // Gathers lane k from *states[k]; fewer than W states is an internal error.
    static SimdState create(std::span<zlema::State* const> states) {
        ensure(states.size() >= W, "zlema_simd: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < W; ++k) {
            s.zlema[k] = states[k]->zlema;
            s.per[k] = states[k]->per;
            s.multiplier[k] = states[k]->multiplier;
        }
        return s;
    }
    // Writes each lane's running value back; the factors never change.
    void write_states(std::span<zlema::State* const> states) const {
        ensure(states.size() >= W, "zlema_simd: fewer states than lanes");
        for (std::size_t k = 0; k < W; ++k) states[k]->zlema = zlema[k];
    }
};

}  // namespace kelvox::indicators::zlema_simd
