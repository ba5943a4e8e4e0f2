// Lane conversions of the single ring: the lanes' scalar buffers gathered
// into one buffer of lane vectors when a lane-parallel state is built, and
// scattered back when it writes its lanes out.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::ring_buffer::single_buffer::simd_buffer {

// Lane k of slot i holds the i-th oldest value of the k-th buffer. Capacity
// and count come from lane 0; the window is re-slotted so that slot 0 holds
// the oldest values and the next push overwrites them. Every lane is expected
// full with lane 0's capacity; a position a lane does not hold is 0.0, and
// buffers past the L-th are ignored.
template <std::size_t L>
Buffer<math::LaneVector<L>> from_f64_buffers(std::span<const Buffer<double>* const> buffers) {
    ensure(!buffers.empty() && buffers[0] != nullptr, "index out of range: lane gather of no buffers");
    const std::uint64_t cap = buffers[0]->capacity;
    ensure(cap <= std::vector<math::LaneVector<L>>().max_size(), "ring buffer capacity too large");
    Buffer<math::LaneVector<L>> out;
    out.vals.assign(static_cast<std::size_t>(cap), math::LaneVector<L>());
    std::uint64_t lane0_held = 0;
    for (std::size_t k = 0; k < L && k < buffers.size(); ++k) {
        ensure(buffers[k] != nullptr, "lane gather given a missing buffer");
        const std::vector<double> ordered = buffers[k]->to_ordered_vec();
        if (k == 0) lane0_held = ordered.size();
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(ordered.size(), cap));
        for (std::size_t i = 0; i < n; ++i) out.vals[i][k] = ordered[i];
    }
    out.index = 0;
    out.capacity = cap;
    out.count = std::min(cap, lane0_held);
    out.prev_idx = cap - 1;  // newest values in the last slot
    return out;
}

// The gather's re-slotting of one full buffer, in place: slot 0 the oldest
// value (the next to be overwritten), the newest in the last slot. Lane paths
// that keep each lane in its own buffer use it where a gather would have set
// the layout of the returned state.
inline void oldest_first(Buffer<double>& b) {
    ensure(b.capacity >= 1 && b.vals.size() == b.capacity && b.index < b.capacity && b.count == b.capacity,
           "ring buffer re-slotted while not full");
    std::rotate(b.vals.begin(), b.vals.begin() + static_cast<std::ptrdiff_t>(b.index), b.vals.end());
    b.index = 0;
    b.prev_idx = b.capacity - 1;
}

template <std::size_t L>
Buffer<math::LaneVector<L>> from_f64_buffers(std::span<const Buffer<double>> buffers) {
    std::vector<const Buffer<double>*> refs;
    refs.reserve(buffers.size());
    for (const auto& b : buffers) refs.push_back(&b);
    return from_f64_buffers<L>(std::span<const Buffer<double>* const>(refs));
}

// Lane k of every slot, in slot order, with the shared positions.
template <std::size_t L>
std::vector<Buffer<double>> to_f64_buffers(const Buffer<math::LaneVector<L>>& lanes) {
    std::vector<Buffer<double>> out(L);
    for (std::size_t k = 0; k < L; ++k) {
        Buffer<double>& b = out[k];
        b.vals.reserve(lanes.vals.size());
        for (const auto& v : lanes.vals) b.vals.push_back(v[k]);
        b.index = lanes.index;
        b.capacity = lanes.capacity;
        b.count = lanes.count;
        b.prev_idx = lanes.prev_idx;
    }
    return out;
}

}  // namespace kelvox::ring_buffer::single_buffer::simd_buffer
