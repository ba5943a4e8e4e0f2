// The mirrored multi-channel ring as a lane buffer (one lane per channel):
// built from the lanes' windows for one run, handed back as mirrored single
// buffers, and scanned for the rolling window extremes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ring_buffer/extremum.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"
#include "ring_buffer/multi_buffer/ring_buffer.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::ring_buffer::multi_buffer::mirror_buffer {

using extremum::Tracker;

// A mirrored ring whose lane k holds slices[k] (the lane's window, oldest
// first) twice over.
template <std::size_t N>
MultiBuffer<double, N> from_slice(const std::array<std::span<const double>, N>& slices, std::uint64_t capacity) {
    return ring_buffer::detail::from_windows<N>(slices, capacity, buffer::Storage::Mirrored);
}

// Lane k as a mirrored single buffer with the shared positions.
template <std::size_t N>
std::array<single_buffer::Buffer<double>, N> to_single_buffers(const MultiBuffer<double, N>& m) {
    std::array<single_buffer::Buffer<double>, N> out;
    for (std::size_t k = 0; k < N; ++k) {
        out[k].vals = m.vals[k];
        out[k].index = m.index;
        out[k].capacity = m.capacity;
        out[k].count = m.count;
        out[k].prev_idx = m.prev_idx;
    }
    return out;
}

namespace detail {

template <extremum::Side S, std::size_t K, std::size_t N, class V>
Tracker<V, N> step(const MultiBuffer<double, N>& buf, V& extremes, std::array<std::uint64_t, N>& ages,
                   const V& new_value, std::uint64_t period) {
    static_assert(K == 1 || K == 8, "the rescan is scalar (1) or eight-wide (8)");
    for (std::size_t k = 0; k < N; ++k) {
        // Only a lane that rescans reads its window.
        std::span<const double> window;
        if (ages[k] + 1 == period) window = buf.mirrored_window(k);
        double e = extremes[k];
        extremum::update_lane<S>(e, ages[k], new_value[k], period, window, K == 8);
        extremes[k] = e;
    }
    return Tracker<V, N>{extremes, ages};
}

}  // namespace detail

// Rolling maximum of every lane after the new values have been pushed into
// the mirrored `buf` (capacity equal to `period`). K = 1 rescans an aged-out
// lane with the scalar search, K = 8 with the eight-wide one. Updates the
// tracker in place and returns a copy of it.
template <std::size_t K, std::size_t N, class V>
Tracker<V, N> max(const MultiBuffer<double, N>& buf, V& extremes, std::array<std::uint64_t, N>& ages,
                  const V& new_value, std::uint64_t period) {
    return detail::step<extremum::Side::Max, K>(buf, extremes, ages, new_value, period);
}
template <std::size_t K, std::size_t N, class V>
Tracker<V, N> min(const MultiBuffer<double, N>& buf, V& extremes, std::array<std::uint64_t, N>& ages,
                  const V& new_value, std::uint64_t period) {
    return detail::step<extremum::Side::Min, K>(buf, extremes, ages, new_value, period);
}
template <std::size_t K, std::size_t N, class V>
Tracker<V, N> max(const MultiBuffer<double, N>& buf, Tracker<V, N>& t, const V& new_value, std::uint64_t period) {
    return max<K>(buf, t.extremes, t.ages, new_value, period);
}
template <std::size_t K, std::size_t N, class V>
Tracker<V, N> min(const MultiBuffer<double, N>& buf, Tracker<V, N>& t, const V& new_value, std::uint64_t period) {
    return min<K>(buf, t.extremes, t.ages, new_value, period);
}

}  // namespace kelvox::ring_buffer::multi_buffer::mirror_buffer
