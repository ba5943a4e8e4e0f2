// N value series (channels) that advance together under one write position,
// one capacity and one fill count.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::multi_buffer::multi_buffer {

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
    explicit MultiBuffer(std::uint64_t cap) : capacity(cap) {
        if (cap > std::vector<T>().max_size()) internal_error("ring buffer capacity too large");
        for (auto& v : vals) v.assign(static_cast<std::size_t>(cap), T{});
    }

    // One element per channel.
    void push(const std::array<T, N>& x) {
        ensure(index < capacity && fits(index + 1), "multi-channel ring buffer push outside its slots");
        for (std::size_t k = 0; k < N; ++k) vals[k][index] = x[k];
        step();
    }

    // Refuses a restored buffer that its owner could not use safely: every
    // channel must have the slots its layout needs.
    buffer::Refusal validate(std::uint64_t expected_capacity) const {
        for (std::size_t k = 0; k < N; ++k)
            if (auto r = buffer::check_positions(vals[k].size(), index, capacity, count, prev_idx, expected_capacity,
                                                 buffer::Storage::Plain))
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
