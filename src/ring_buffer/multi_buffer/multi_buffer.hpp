// N value series (channels) that advance together under one write position,
// one capacity and one fill count, plain or mirrored.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::multi_buffer::multi_buffer {

using buffer::Storage;

// The channels in the JSON form: written whole; read as a list of vectors
// whose count is checked once the record is complete ("Expected 2 buffers,
// got 3"), without comparing lengths or positions with the capacity.
struct ChannelList {
    template <class M>
    using wire = std::vector<typename M::value_type>;
    static constexpr json::Settle stage = json::Settle::AfterRecord;
    template <class M>
    static void write(std::string& out, const M& channels) {
        json::write(out, channels);
    }
    template <class M>
    static void settle(std::string_view, M& channels, wire<M>&& read) {
        if (read.size() != channels.size())
            json::custom_error("Expected " + std::to_string(channels.size()) + " buffers, got " +
                               std::to_string(read.size()));
        std::move(read.begin(), read.end(), channels.begin());
    }
};
inline constexpr ChannelList channel_list{};

template <class T, std::size_t N>
struct MultiBuffer {
    static_assert(N >= 1);
    static constexpr std::size_t channels = N;

    std::array<std::vector<T>, N> vals;  // one slot vector per channel
    std::uint64_t index = 0;
    std::uint64_t capacity = 0;
    std::uint64_t count = 0;
    std::uint64_t prev_idx = 0;

    MultiBuffer() = default;
    explicit MultiBuffer(std::uint64_t cap, Storage storage = Storage::Plain) : capacity(cap) {
        const std::uint64_t n = buffer::slots_for(cap, storage);
        if (n == math::u64_max || n > std::vector<T>().max_size()) internal_error("ring buffer capacity too large");
        for (auto& v : vals) v.assign(static_cast<std::size_t>(n), T{});
    }
    static MultiBuffer mirrored(std::uint64_t cap) { return MultiBuffer(cap, Storage::Mirrored); }

    bool full() const { return count == capacity; }

    // One element per channel, plain layout.
    void push(const std::array<T, N>& x) {
        ensure(index < capacity && fits(index + 1), "multi-channel ring buffer push outside its slots");
        for (std::size_t k = 0; k < N; ++k) vals[k][index] = x[k];
        step();
    }

    // Mirrored layout: each value also goes one capacity further on.
    void push_mirrored(const std::array<T, N>& x) {
        ensure(index < capacity && fits(index + capacity + 1), "mirrored multi-channel push outside its slots");
        for (std::size_t k = 0; k < N; ++k) {
            vals[k][index] = x[k];
            vals[k][index + capacity] = x[k];
        }
        step();
    }

    // Mirrored layout, one lane per channel: lane k of `lanes` goes to channel k.
    template <class V>
    void push_lanes_mirrored(const V& lanes) {
        ensure(index < capacity && fits(index + capacity + 1), "mirrored multi-channel push outside its slots");
        for (std::size_t k = 0; k < N; ++k) {
            vals[k][index] = lanes[k];
            vals[k][index + capacity] = lanes[k];
        }
        step();
    }

    // Slot of the k-th newest values, k = 1 for the newest, k <= count.
    std::uint64_t slot_of_age(std::uint64_t k) const {
        ensure(k >= 1 && k <= count && index < capacity, "multi-channel ring buffer age outside its window");
        return buffer::slot_back(index, capacity, k);
    }

    std::uint64_t window_start() const { return count == capacity ? index : 0; }

    // Mirrored layout: channel k's window, oldest first, as one contiguous run.
    std::span<const T> mirrored_window(std::size_t k) const {
        const std::uint64_t start = window_start();
        ensure(k < N && count <= capacity && start <= vals[k].size() && count <= vals[k].size() - start,
               "mirrored multi-channel window outside its slots");
        return std::span<const T>(vals[k].data() + start, count);
    }

    // Each channel's values held, oldest first (plain layout).
    std::array<std::vector<T>, N> to_ordered_vec() const {
        std::array<std::vector<T>, N> out;
        if (count == 0) return out;
        for (std::size_t k = 0; k < N; ++k) {
            const auto& v = vals[k];
            if (count == capacity) {
                ensure(index <= v.size(), "multi-channel ring buffer index outside its slots");
                out[k].reserve(v.size());
                out[k].insert(out[k].end(), v.begin() + index, v.end());
                out[k].insert(out[k].end(), v.begin(), v.begin() + index);
            } else {
                ensure(count <= v.size(), "multi-channel ring buffer count beyond its slots");
                out[k].assign(v.begin(), v.begin() + count);
            }
        }
        return out;
    }

    // Each channel's last min(count, period) values, oldest first.
    std::array<std::vector<T>, N> to_ordered_by_period(std::uint64_t period) const {
        std::array<std::vector<T>, N> out;
        if (period == 0 || count == 0) return out;
        const std::uint64_t n = std::min(count, period);
        ensure(index < capacity && n <= capacity && fits(capacity), "multi-channel ring buffer positions outside its slots");
        for (std::size_t k = 0; k < N; ++k) {
            out[k].reserve(n);
            for (std::uint64_t j = 0; j < n; ++j) out[k].push_back(vals[k][buffer::slot_back(index, capacity, n - j)]);
        }
        return out;
    }

    // Refuses a restored buffer that its owner could not use safely: every
    // channel must have the slots its layout needs.
    buffer::Refusal validate(std::uint64_t expected_capacity, Storage storage = Storage::Plain) const {
        for (std::size_t k = 0; k < N; ++k)
            if (auto r = buffer::check_positions(vals[k].size(), index, capacity, count, prev_idx, expected_capacity,
                                                 storage))
                return r;
        return std::nullopt;
    }

    bool operator==(const MultiBuffer&) const = default;

    // JSON form ("MultiBufferSerde" in messages): the five fields, with the
    // channels as a list that must hold exactly N vectors when read back, in
    // the object or the array form; unknown keys skipped, repeated keys refused.
    static constexpr std::string_view json_name = "MultiBufferSerde";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("vals", &MultiBuffer::vals, channel_list),
                               json::field("index", &MultiBuffer::index),
                               json::field("capacity", &MultiBuffer::capacity),
                               json::field("count", &MultiBuffer::count),
                               json::field("prev_idx", &MultiBuffer::prev_idx));
    }

private:
    // Every channel holds at least `n` slots.
    bool fits(std::uint64_t n) const {
        for (const auto& v : vals)
            if (v.size() < n) return false;
        return true;
    }
    void step() {
        prev_idx = index;
        index = buffer::advance(index, capacity);
        if (count < capacity) ++count;
    }
};

}  // namespace kelvox::ring_buffer::multi_buffer::multi_buffer

namespace kelvox::ring_buffer::multi_buffer {
using multi_buffer::MultiBuffer;
}
