// The lane form of W TRIMA states: the three running sums as lane vectors,
// lane k from the k-th state of a batch.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/trima/trima.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::trima_simd {

template <std::size_t W>
struct SimdState {
    math::LaneVector<W> weight_sum;
    math::LaneVector<W> lead_sum;
    math::LaneVector<W> trail_sum;

    // Gathers lane k from *states[k]; fewer than W states is an internal error.
    static SimdState create(std::span<trima::State* const> states) {
        ensure(states.size() >= W, "trima_simd: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < W; ++k) {
            s.weight_sum[k] = states[k]->weight_sum;
            s.lead_sum[k] = states[k]->lead_sum;
            s.trail_sum[k] = states[k]->trail_sum;
        }
        return s;
    }
    // Scatters lane k back into *states[k], in lane order.
    void write_states(std::span<trima::State* const> states) const {
        ensure(states.size() >= W, "trima_simd: fewer states than lanes");
        for (std::size_t k = 0; k < W; ++k) *states[k] = trima::State{weight_sum[k], lead_sum[k], trail_sum[k]};
    }
    trima::State lane(std::size_t k) const { return trima::State{weight_sum[k], lead_sum[k], trail_sum[k]}; }
    void set_lane(std::size_t k, const trima::State& s) {
        weight_sum[k] = s.weight_sum;
        lead_sum[k] = s.lead_sum;
        trail_sum[k] = s.trail_sum;
    }
};

}  // namespace kelvox::indicators::trima_simd
