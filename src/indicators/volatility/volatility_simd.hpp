// VOLATILITY's states as lane vectors: a batch's states gathered into lanes
// and scattered back.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "indicators/volatility/volatility.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"
#include "ring_buffer/unsync_multi_buffer/unsync_buffer.hpp"

namespace kelvox::indicators::volatility_simd {

using volatility::Buffer;
using volatility::State;

// Every lane has its own series and all share one period: the rings sit side
// by side in one ring of lane vectors with one set of positions.
namespace assets {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> sum;
    math::LaneVector<L> sum_sq;
    math::LaneVector<L> prev_real;
    Buffer<math::LaneVector<L>> buffer;

    // Lane k from states[k]; every ring full and of lane 0's capacity. The
    // gather puts each lane's oldest return into slot 0.
    static SimdState create(std::span<State* const> states) {
        ensure(states.size() == L, "volatility: lane gather needs one state per lane");
        SimdState s;
        std::array<const Buffer<double>*, L> rings{};
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "volatility: lane gather given a missing state");
            s.sum[k] = states[k]->stddev_state.sum;
            s.sum_sq[k] = states[k]->stddev_state.sum_sq;
            s.prev_real[k] = states[k]->prev_real;
            rings[k] = &states[k]->buffer;
            ensure(rings[k]->capacity == rings[0]->capacity && rings[k]->count == rings[k]->capacity,
                   "volatility: lane rings disagree");
        }
        s.buffer = ring_buffer::single_buffer::simd_buffer::from_f64_buffers<L>(
            std::span<const Buffer<double>* const>(rings));
        return s;
    }

    // Lane k back into states[k], with the positions the lane ring reached.
    void write_states(std::span<State* const> states) const {
        ensure(states.size() >= L, "index out of range: volatility scatter needs one state per lane");
        std::vector<Buffer<double>> rings = ring_buffer::single_buffer::simd_buffer::to_f64_buffers<L>(buffer);
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "volatility: lane scatter given a missing state");
            states[k]->buffer = std::move(rings[k]);
            states[k]->prev_real = prev_real[k];
        }
        for (std::size_t k = 0; k < L; ++k) states[k]->stddev_state = stddev::State{sum[k], sum_sq[k]};
    }
};

}  // namespace assets

// Every lane reads the same series at the same position, with its own
// period: the return of a step is computed once, and each lane keeps its own
// ring of its own period, so a lane's sums only ever meet the returns it
// added itself and its values do not depend on the other option sets.
namespace options {

template <std::size_t L>
struct SimdState {
    math::LaneVector<L> sum;
    math::LaneVector<L> sum_sq;
    std::array<std::uint64_t, L> periods{};
    double prev_real = 0.0;
    ring_buffer::unsync_multi_buffer::UnsyncBuffer<L> rings;

    // Lane k from states[k]; each ring full with capacity periods[k].
    static SimdState create(std::span<State* const> states, const std::array<std::uint64_t, L>& periods) {
        ensure(states.size() >= L, "index out of range: volatility gather needs one state per lane");
        SimdState s;
        std::array<const Buffer<double>*, L> rs{};
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "volatility: lane gather given a missing state");
            const Buffer<double>& b = states[k]->buffer;
            ensure(b.capacity == periods[k] && b.capacity >= 1 && b.vals.size() == b.capacity &&
                       b.index < b.capacity && b.count == b.capacity,
                   "volatility: lane ring unusable");
            s.sum[k] = states[k]->stddev_state.sum;
            s.sum_sq[k] = states[k]->stddev_state.sum_sq;
            rs[k] = &b;
        }
        s.prev_real = states[0]->prev_real;
        s.periods = periods;
        s.rings = ring_buffer::unsync_multi_buffer::UnsyncBuffer<L>::from_buffers(
            std::span<const Buffer<double>* const>(rs));
        return s;
    }

    void write_states(std::span<State* const> states) const {
        ensure(states.size() >= L, "index out of range: volatility scatter needs one state per lane");
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "volatility: lane scatter given a missing state");
            states[k]->buffer = rings.lane(k);
            states[k]->prev_real = prev_real;
        }
        for (std::size_t k = 0; k < L; ++k) states[k]->stddev_state = stddev::State{sum[k], sum_sq[k]};
    }
};

}  // namespace options

}  // namespace kelvox::indicators::volatility_simd
