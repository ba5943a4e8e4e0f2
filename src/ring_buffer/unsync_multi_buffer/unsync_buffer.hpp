// N rings side by side, each with its own positions and capacity: the lane
// buffer of a multi-option run whose window lengths follow each lane's period.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "ring_buffer/buffer.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::ring_buffer::unsync_multi_buffer::multi_buffer {

using single_buffer::Buffer;

template <std::size_t N>
struct UnsyncBuffer {
    static_assert(N >= 1);
    static constexpr std::size_t lanes = N;

    std::array<std::vector<double>, N> vals;  // lane k's slots (twice its capacity where mirrored)
    std::array<std::uint64_t, N> index{};
    std::array<std::uint64_t, N> capacity{};
    std::array<std::uint64_t, N> count{};
    std::array<std::uint64_t, N> prev_idx{};

    // Lane k copies the k-th buffer whole: slots, positions and capacity.
    static UnsyncBuffer from_buffers(std::span<const Buffer<double>* const> buffers) {
        ensure(buffers.size() == N, "index out of range: unsynchronised buffer needs one buffer per lane");
        UnsyncBuffer u;
        for (std::size_t k = 0; k < N; ++k) {
            ensure(buffers[k] != nullptr, "unsynchronised buffer given a missing lane");
            const Buffer<double>& b = *buffers[k];
            u.vals[k] = b.vals;
            u.index[k] = b.index;
            u.capacity[k] = b.capacity;
            u.count[k] = b.count;
            u.prev_idx[k] = b.prev_idx;
        }
        return u;
    }
    static UnsyncBuffer from_buffers(std::span<const Buffer<double>> buffers) {
        std::array<const Buffer<double>*, N> refs{};
        ensure(buffers.size() == N, "index out of range: unsynchronised buffer needs one buffer per lane");
        for (std::size_t k = 0; k < N; ++k) refs[k] = &buffers[k];
        return from_buffers(std::span<const Buffer<double>* const>(refs));
    }

    // Lane k as a scalar buffer, field for field.
    std::array<Buffer<double>, N> to_f64_buffers() const {
        std::array<Buffer<double>, N> out;
        for (std::size_t k = 0; k < N; ++k) out[k] = lane(k);
        return out;
    }

    Buffer<double> lane(std::size_t k) const {
        ensure(k < N, "unsynchronised buffer lane out of range");
        Buffer<double> b;
        b.vals = vals[k];
        b.index = index[k];
        b.capacity = capacity[k];
        b.count = count[k];
        b.prev_idx = prev_idx[k];
        return b;
    }

    // Lane k's push: the plain rule, or the mirrored one where the lane keeps
    // a second copy of its window behind the first.
    void push_lane(std::size_t k, double x, buffer::Storage storage = buffer::Storage::Plain) {
        ensure(k < N && index[k] < capacity[k], "unsynchronised buffer push outside its slots");
        const std::uint64_t i = index[k];
        if (storage == buffer::Storage::Mirrored) {
            ensure(capacity[k] < vals[k].size() && i < vals[k].size() - capacity[k],
                   "unsynchronised buffer push outside its slots");
            vals[k][i + capacity[k]] = x;
        } else {
            ensure(i < vals[k].size(), "unsynchronised buffer push outside its slots");
        }
        vals[k][i] = x;
        prev_idx[k] = i;
        index[k] = buffer::advance(i, capacity[k]);
        if (count[k] < capacity[k]) ++count[k];
    }

    // Mirrored layout: lane k's window, oldest first, as one contiguous run.
    std::span<const double> mirrored_window(std::size_t k) const {
        ensure(k < N, "unsynchronised buffer lane out of range");
        const std::uint64_t start = count[k] == capacity[k] ? index[k] : 0;
        ensure(count[k] <= capacity[k] && start <= vals[k].size() && count[k] <= vals[k].size() - start,
               "unsynchronised buffer window outside its slots");
        return std::span<const double>(vals[k].data() + start, count[k]);
    }

    bool operator==(const UnsyncBuffer&) const = default;
};

}  // namespace kelvox::ring_buffer::unsync_multi_buffer::multi_buffer

namespace kelvox::ring_buffer::unsync_multi_buffer {
using multi_buffer::UnsyncBuffer;
}
