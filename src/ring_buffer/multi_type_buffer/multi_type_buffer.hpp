// Two series of different element types that advance together, one slot of
// each per bar, under one write position.
#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::multi_type_buffer::multi_type_buffer {

template <class A, class B>
struct MultiTypeBuffer {
    std::pair<std::vector<A>, std::vector<B>> vecs;  // capacity slots each
    std::uint64_t index = 0;
    std::uint64_t capacity = 0;
    std::uint64_t count = 0;
    std::uint64_t prev_idx = 0;

    MultiTypeBuffer() = default;
    explicit MultiTypeBuffer(std::uint64_t cap) : capacity(cap) {
        if (cap > std::vector<A>().max_size() || cap > std::vector<B>().max_size())
            internal_error("ring buffer capacity too large");
        vecs.first.assign(static_cast<std::size_t>(cap), A{});
        vecs.second.assign(static_cast<std::size_t>(cap), B{});
    }

    void push(const A& a, const B& b) {
        ensure(index < capacity && index < vecs.first.size() && index < vecs.second.size(),
               "mixed-type ring buffer push outside its slots");
        vecs.first[index] = a;
        vecs.second[index] = b;
        prev_idx = index;
        index = buffer::advance(index, capacity);
        if (count < capacity) ++count;
    }

    // Refuses a restored buffer whose vectors or positions its owner, with a
    // window of `expected_capacity` bars, could not use safely.
    buffer::Refusal validate(std::uint64_t expected_capacity) const {
        if (auto r = buffer::check_positions(vecs.first.size(), index, capacity, count, prev_idx, expected_capacity,
                                             buffer::Storage::Plain, "vecs.0"))
            return r;
        if (vecs.second.size() != capacity)
            return json::invalid_length_text(vecs.second.size(), buffer::slots_expected("vecs.1", capacity));
        return std::nullopt;
    }

    bool operator==(const MultiTypeBuffer&) const = default;

    // JSON form: the counters first, then "vecs" as an array of the two slot
    // vectors. Object form only; unknown keys skipped, a repeated key takes
    // its last value.
    static constexpr std::string_view json_name = "MultiTypeBuffer";
    static constexpr std::string_view json_expected = "a MultiTypeBuffer struct";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Skip, json::DuplicateKeys::LastWins};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("index", &MultiTypeBuffer::index),
                               json::field("capacity", &MultiTypeBuffer::capacity),
                               json::field("count", &MultiTypeBuffer::count),
                               json::field("prev_idx", &MultiTypeBuffer::prev_idx),
                               json::field("vecs", &MultiTypeBuffer::vecs));
    }
};

}  // namespace kelvox::ring_buffer::multi_type_buffer::multi_type_buffer

namespace kelvox::ring_buffer::multi_type_buffer {
using multi_type_buffer::MultiTypeBuffer;
}
