// The lane form of cmo::State: L sum pairs side by side in lane vectors.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/cmo/cmo.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::cmo_simd {

// L sum pairs side by side: lane i holds state i.
template <std::size_t L>
struct SimdState {
    using V = math::LaneVector<L>;
    V up_sum;
    V down_sum;

    cmo::State lane(std::size_t k) const { return cmo::State{up_sum[k], down_sum[k]}; }

    // Writes lane k into state k, k = 0 .. L-1.
    void write_states(std::span<cmo::State* const> states) const {
        ensure(states.size() >= L, "cmo: lane state needs one state per lane");
        for (std::size_t k = 0; k < L; ++k) *states[k] = lane(k);
    }
};

}  // namespace kelvox::indicators::cmo_simd
