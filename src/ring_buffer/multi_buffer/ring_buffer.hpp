// Building a multi-channel ring from the channels' windows, oldest first.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"

namespace kelvox::ring_buffer::multi_buffer::ring_buffer {

namespace detail {

// Shared by the plain and mirrored constructors. Every channel ends up with
// exactly `capacity` values (padded with zeros or cut to its first
// `capacity`), so a channel can never be shorter than its layout needs.
template <std::size_t N>
MultiBuffer<double, N> from_windows(const std::array<std::span<const double>, N>& slices, std::uint64_t capacity,
                                    buffer::Storage storage) {
    ensure(capacity >= 1, "multi-channel ring buffer built with capacity 0");
    const std::uint64_t slots = buffer::slots_for(capacity, storage);
    ensure(slots != math::u64_max && slots <= std::vector<double>().max_size(), "ring buffer capacity too large");
    MultiBuffer<double, N> b;
    for (std::size_t k = 0; k < N; ++k) {
        auto& v = b.vals[k];
        v.reserve(static_cast<std::size_t>(slots));
        const std::uint64_t take = std::min<std::uint64_t>(slices[k].size(), capacity);
        v.assign(slices[k].begin(), slices[k].begin() + take);
        v.resize(static_cast<std::size_t>(capacity), 0.0);
        if (storage == buffer::Storage::Mirrored) v.insert(v.end(), v.begin(), v.begin() + capacity);
    }
    b.capacity = capacity;
    b.count = std::min<std::uint64_t>(capacity, slices[0].size());
    b.index = b.count % capacity;
    b.prev_idx = b.index == 0 ? capacity - 1 : b.index - 1;
    return b;
}

}  // namespace detail

// A plain ring whose channel k holds slices[k], oldest first; a window of
// exactly `capacity` values leaves index 0, so the next push overwrites the
// oldest value.
template <std::size_t N>
MultiBuffer<double, N> from_slice(const std::array<std::span<const double>, N>& slices, std::uint64_t capacity) {
    return detail::from_windows<N>(slices, capacity, buffer::Storage::Plain);
}

}  // namespace kelvox::ring_buffer::multi_buffer::ring_buffer
