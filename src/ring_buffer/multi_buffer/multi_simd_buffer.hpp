// Lane conversions of the two-channel ring.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"

namespace kelvox::ring_buffer::multi_buffer::simd_buffer {

// Channel c, slot i, lane k holds the i-th oldest value of lane k's channel c,
// or 0.0 where the lane holds fewer values. Capacity from lane 0; the result
// counts as full.
template <std::size_t L>
MultiBuffer<math::LaneVector<L>, 2> from_f64_buffers(const std::array<const MultiBuffer<double, 2>*, L>& buffers) {
    for (const auto* b : buffers) ensure(b != nullptr, "lane gather given a missing buffer");
    const std::uint64_t cap = buffers[0]->capacity;
    ensure(cap <= std::vector<math::LaneVector<L>>().max_size(), "ring buffer capacity too large");
    MultiBuffer<math::LaneVector<L>, 2> out;
    for (auto& ch : out.vals) ch.assign(static_cast<std::size_t>(cap), math::LaneVector<L>());
    for (std::size_t k = 0; k < L; ++k) {
        const auto ordered = buffers[k]->to_ordered_vec();
        for (std::size_t c = 0; c < 2; ++c) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ordered[c].size(), cap));
            for (std::size_t i = 0; i < n; ++i) out.vals[c][i][k] = ordered[c][i];
        }
    }
    out.index = 0;
    out.capacity = cap;
    out.count = cap;
    out.prev_idx = cap - 1;
    return out;
}

template <std::size_t L>
MultiBuffer<math::LaneVector<L>, 2> from_f64_buffers(const std::array<MultiBuffer<double, 2>, L>& buffers) {
    std::array<const MultiBuffer<double, 2>*, L> refs{};
    for (std::size_t k = 0; k < L; ++k) refs[k] = &buffers[k];
    return from_f64_buffers<L>(refs);
}

// Lane k of every slot of both channels, in slot order, with the shared
// positions.
template <std::size_t L>
std::array<MultiBuffer<double, 2>, L> to_f64_buffers(const MultiBuffer<math::LaneVector<L>, 2>& lanes) {
    std::array<MultiBuffer<double, 2>, L> out;
    for (std::size_t k = 0; k < L; ++k) {
        for (std::size_t c = 0; c < 2; ++c) {
            out[k].vals[c].reserve(lanes.vals[c].size());
            for (const auto& v : lanes.vals[c]) out[k].vals[c].push_back(v[k]);
        }
        out[k].index = lanes.index;
        out[k].capacity = lanes.capacity;
        out[k].count = lanes.count;
        out[k].prev_idx = lanes.prev_idx;
    }
    return out;
}

}  // namespace kelvox::ring_buffer::multi_buffer::simd_buffer
