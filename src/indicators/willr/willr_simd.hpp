// Lane form of N willr::State records (N = 1, 2, 4, 8, 16): the lowest lows
// and their trails, then the highest highs and theirs, as the window-extremum
// lane states. Gathered from and scattered back into the per-lane records
// (any record with the same two trackers).
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/max/max_simd.hpp"
#include "indicators/min/min_simd.hpp"
#include "indicators/willr/willr.hpp"

namespace kelvox::indicators::willr_simd {

template <std::size_t N>
struct SimdState {
    min_simd::SimdState<N> min_state;
    max_simd::SimdState<N> max_state;

    // Lane i from *states[i], i = 0 .. N - 1; fewer than N is an internal error.
    template <class Record = willr::State>
    static SimdState create(std::span<Record* const> states) {
        ensure(states.size() >= N, "willr lanes: fewer states than lanes");
        std::array<min::State*, N> lows{};
        std::array<max::State*, N> highs{};
        for (std::size_t i = 0; i < N; ++i) {
            ensure(states[i] != nullptr, "willr lanes: missing state");
            lows[i] = &states[i]->min_state;
            highs[i] = &states[i]->max_state;
        }
        return SimdState{min_simd::SimdState<N>::create(lows), max_simd::SimdState<N>::create(highs)};
    }

    // Lane i back into *states[i]: the highs first, then the lows.
    template <class Record = willr::State>
    void write_states(std::span<Record* const> states) const {
        ensure(states.size() >= N, "willr lanes: fewer states than lanes");
        std::array<min::State*, N> lows{};
        std::array<max::State*, N> highs{};
        for (std::size_t i = 0; i < N; ++i) {
            ensure(states[i] != nullptr, "willr lanes: missing state");
            lows[i] = &states[i]->min_state;
            highs[i] = &states[i]->max_state;
        }
        max_state.write_states(highs);
        min_state.write_states(lows);
    }
};

}  // namespace kelvox::indicators::willr_simd
