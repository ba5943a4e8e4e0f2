// The lane form of L DEMA states: one lane vector per running value, lane k
// from the k-th state of a batch; the cascade kernel's stage values.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/dema/dema.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::dema_simd {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> ema1;
    math::LaneVector<L> ema2;

    // Gathers lane k from *states[k]; fewer than L states is an internal error.
    static SimdState create(std::span<dema::State* const> states) {
        ensure(states.size() >= L, "dema_simd: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.ema1[k] = states[k]->ema1;
            s.ema2[k] = states[k]->ema2;
        }
        return s;
    }
    // Scatters lane k back into *states[k], in lane order.
    void write_states(std::span<dema::State* const> states) const {
        ensure(states.size() >= L, "dema_simd: fewer states than lanes");
        for (std::size_t k = 0; k < L; ++k) *states[k] = dema::State{ema1[k], ema2[k]};
    }
};

}  // namespace kelvox::indicators::dema_simd
