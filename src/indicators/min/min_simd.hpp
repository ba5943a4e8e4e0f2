// Lane form of min::State: W window minima and their trails side by side,
// gathered from W scalar states and written back to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "indicators/min/min.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::min_simd {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> min;
    math::LaneU64<L> trail;

    // Lane k from states[k]; fewer than L states is an internal error.
    static SimdState create(std::span<min::State* const> states) {
        ensure(states.size() >= L, "min lanes: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "min lanes: missing state");
            s.min[k] = states[k]->min;
            s.trail[k] = states[k]->trail;
        }
        return s;
    }

    // Lane k into states[k], k = 0 .. L - 1 in order; entries after the L-th
    // are left alone. A shorter list is written as far as it goes, then the
    // call stops.
    void write_states(std::span<min::State* const> states) const {
        for (std::size_t k = 0; k < L; ++k) {
            ensure(k < states.size() && states[k] != nullptr, "min lanes: fewer states than lanes");
            states[k]->min = min[k];
            states[k]->trail = trail[k];
        }
    }
};

// The minimum of the older values of a window (oldest first, at least one)
// and the newest value x, searched in blocks of eight then merged with x: x
// (position older.size()) wins unless the older minimum is strictly below it.
// Returns (position, value).
template <int K = 8>
std::pair<std::size_t, double> find_min_simd(std::span<const double> older, double x) {
    static_assert(K == 8, "the lane search works in blocks of eight");
    const auto f = ring_buffer::extremum::rescan_older<ring_buffer::extremum::Side::Min>(older, x);
    return {older.size() - static_cast<std::size_t>(f.age), f.value};
}

}  // namespace kelvox::indicators::min_simd
