// Lane conversion of the seven-slot fixed ring (gather only: its owners write
// their lanes back themselves).
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::ring_buffer::fixed_single_buffer::simd_buffer {

// Slot i, lane k holds the i-th oldest value of the k-th ring, or 0.0 where
// that ring holds fewer; index 0 and lane 0's count. References past the L-th
// are ignored.
template <std::size_t L>
FixedRingBuffer<math::LaneVector<L>, 7> from_f64_buffers(std::span<const FixedRingBuffer<double, 7>* const> buffers) {
    ensure(buffers.size() >= L, "index out of range: lane gather needs one ring per lane");
    FixedRingBuffer<math::LaneVector<L>, 7> out;
    for (std::size_t k = 0; k < L; ++k) {
        ensure(buffers[k] != nullptr, "lane gather given a missing ring");
        const auto ordered = buffers[k]->to_ordered_vec();
        const std::size_t n = std::min<std::size_t>(ordered.size(), 7);
        for (std::size_t i = 0; i < n; ++i) out.vals[i][k] = ordered[i];
    }
    out.index = 0;
    out.count = buffers[0]->count;
    return out;
}

template <std::size_t L>
FixedRingBuffer<math::LaneVector<L>, 7> from_f64_buffers(std::span<const FixedRingBuffer<double, 7>> buffers) {
    ensure(buffers.size() >= L, "index out of range: lane gather needs one ring per lane");
    std::array<const FixedRingBuffer<double, 7>*, L> refs{};
    for (std::size_t k = 0; k < L; ++k) refs[k] = &buffers[k];
    return from_f64_buffers<L>(std::span<const FixedRingBuffer<double, 7>* const>(refs));
}

}  // namespace kelvox::ring_buffer::fixed_single_buffer::simd_buffer
