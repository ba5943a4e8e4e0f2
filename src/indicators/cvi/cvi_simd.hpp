// CVI's lane ring: the rings of L series of one period side by side, one
// lane vector per slot with one set of positions, and its write-back into
// the per-series rings.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "indicators/cvi/cvi.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"

namespace kelvox::indicators::cvi_simd::import {

using cvi::Buffer;

struct SimdBufferExt {
    // Splits the lane ring and moves lane k's ring into states[k], k < L;
    // references after the L-th are left alone.
    template <std::size_t L>
    static void write_states(const Buffer<math::LaneVector<L>>& lanes, std::span<Buffer<double>* const> states) {
        ensure(states.size() >= L, "index out of range: cvi scatter needs one ring per lane");
        std::vector<Buffer<double>> rings = ring_buffer::single_buffer::simd_buffer::to_f64_buffers<L>(lanes);
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "cvi: lane scatter given a missing ring");
            *states[k] = std::move(rings[k]);
        }
    }
};

}  // namespace kelvox::indicators::cvi_simd::import
