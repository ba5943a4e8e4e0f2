// Lane form of max::State: W window maxima and their trails side by side,
// gathered from W scalar states and written back to them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "indicators/max/max.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::max_simd {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> max;
    math::LaneU64<L> trail;

    // Lane k from states[k]; fewer than L states is an internal error.
    static SimdState create(std::span<max::State* const> states) {
        ensure(states.size() >= L, "max lanes: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "max lanes: missing state");
            s.max[k] = states[k]->max;
            s.trail[k] = states[k]->trail;
        }
        return s;
    }

    // Lane k into states[k], k = 0 .. L - 1 in order; entries after the L-th
    // are left alone. A shorter list is written as far as it goes, then the
    // call stops.
    void write_states(std::span<max::State* const> states) const {
        for (std::size_t k = 0; k < L; ++k) {
            ensure(k < states.size() && states[k] != nullptr, "max lanes: fewer states than lanes");
            states[k]->max = max[k];
            states[k]->trail = trail[k];
        }
    }
};

// The maximum of the older values of a window (oldest first, at least one)
// and the newest value x, searched in blocks of eight then merged with x: x
// (position older.size()) wins unless the older maximum is strictly above it.
// Returns (position, value).
template <int K = 8>
std::pair<std::size_t, double> find_max_simd(std::span<const double> older, double x) {
    static_assert(K == 8, "the lane search works in blocks of eight");
    const auto f = ring_buffer::extremum::rescan_older<ring_buffer::extremum::Side::Max>(older, x);
    return {older.size() - static_cast<std::size_t>(f.age), f.value};
}

}  // namespace kelvox::indicators::max_simd
