// The lane form of L TEMA states: one lane vector per running value, lane k
// from the k-th state of a batch; the cascade kernel's stage values.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/tema/tema.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::tema_simd {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> ema1;
    math::LaneVector<L> ema2;
    math::LaneVector<L> ema3;

    // Gathers lane k from *states[k]; fewer than L states is an internal error.
    static SimdState create(std::span<tema::State* const> states) {
        ensure(states.size() >= L, "tema_simd: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.ema1[k] = states[k]->dema_state.ema1;
            s.ema2[k] = states[k]->dema_state.ema2;
            s.ema3[k] = states[k]->ema3;
        }
        return s;
    }
    // Scatters lane k back into *states[k], in lane order.
    void write_states(std::span<tema::State* const> states) const {
        ensure(states.size() >= L, "tema_simd: fewer states than lanes");
        for (std::size_t k = 0; k < L; ++k) *states[k] = tema::State{{ema1[k], ema2[k]}, ema3[k]};
    }
};

}  // namespace kelvox::indicators::tema_simd
