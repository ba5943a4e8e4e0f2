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
#include "ring_buffer/multi_type_buffer/layout.hpp"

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

    bool full() const { return count == capacity; }

    void push(const A& a, const B& b) {
        ensure(index < capacity && index < vecs.first.size() && index < vecs.second.size(),
               "mixed-type ring buffer push outside its slots");
        vecs.first[index] = a;
        vecs.second[index] = b;
        prev_idx = index;
        index = buffer::advance(index, capacity);
        if (count < capacity) ++count;
    }

    // The bar the next push overwrites: the oldest once the buffer is full.
    const A& next_out_first() const {
        ensure(index < vecs.first.size(), "mixed-type ring buffer index outside its slots");
        return vecs.first[index];
    }
    const B& next_out_second() const {
        ensure(index < vecs.second.size(), "mixed-type ring buffer index outside its slots");
        return vecs.second[index];
    }

    std::pair<std::vector<A>, std::vector<B>> to_ordered_vecs() const {
        return layout::to_ordered_vecs(vecs, index, capacity, count);
    }

    // Refuses a restored buffer whose vectors or positions its owner, with a
    // window of `expected_capacity` bars, could not use safely.
    buffer::Refusal validate(std::uint64_t expected_capacity) const {
        if (auto r = buffer::check_positions(vecs.first.size(), index, capacity, count, prev_idx, expected_capacity,
                                             buffer::Storage::Plain, "vecs.0"))
            return r;
        if (vecs.second.size() != capacity)
            return buffer::invalid_length(vecs.second.size(), "vecs.1 with " + std::to_string(capacity) + " elements");
        return std::nullopt;
    }

    bool operator==(const MultiTypeBuffer&) const = default;
};

// The two slot vectors as one JSON array of two arrays.
template <class A, class B>
struct VecPair {
    std::pair<std::vector<A>, std::vector<B>> vecs;
};

// JSON record: the counters first, the vectors last. Object form only;
// unknown keys skipped, a repeated key takes its last value.
template <class A, class B>
struct MultiTypeRepr {
    std::uint64_t index = 0;
    std::uint64_t capacity = 0;
    std::uint64_t count = 0;
    std::uint64_t prev_idx = 0;
    VecPair<A, B> vecs;
    static constexpr std::string_view json_name = "MultiTypeBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Skip, json::DuplicateKeys::LastWins};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("index", &MultiTypeRepr::index),
                               json::field("capacity", &MultiTypeRepr::capacity),
                               json::field("count", &MultiTypeRepr::count),
                               json::field("prev_idx", &MultiTypeRepr::prev_idx),
                               json::field("vecs", &MultiTypeRepr::vecs));
    }
};

}  // namespace kelvox::ring_buffer::multi_type_buffer::multi_type_buffer

namespace kelvox::json {

template <class A, class B>
struct Codec<ring_buffer::multi_type_buffer::multi_type_buffer::VecPair<A, B>> {
    using P = ring_buffer::multi_type_buffer::multi_type_buffer::VecPair<A, B>;
    static void write(std::string& out, const P& p) {
        out += '[';
        json::write(out, p.vecs.first);
        out += ',';
        json::write(out, p.vecs.second);
        out += ']';
    }
    static void read(Reader& r, P& p) {
        P tmp;
        const std::string expected = tuple_expected(2);
        read_seq(r, expected, [&](bool& first) {
            if (!r.next_element(first)) invalid_length(0, expected);
            json::read(r, tmp.vecs.first);
            if (!r.next_element(first)) invalid_length(1, expected);
            json::read(r, tmp.vecs.second);
        });
        p = std::move(tmp);
    }
};

template <class A, class B>
struct Codec<ring_buffer::multi_type_buffer::multi_type_buffer::MultiTypeBuffer<A, B>> {
    using M = ring_buffer::multi_type_buffer::multi_type_buffer::MultiTypeBuffer<A, B>;
    using Repr = ring_buffer::multi_type_buffer::multi_type_buffer::MultiTypeRepr<A, B>;
    static void write(std::string& out, const M& m) {
        out += "{\"index\":";
        write_u64(out, m.index);
        out += ",\"capacity\":";
        write_u64(out, m.capacity);
        out += ",\"count\":";
        write_u64(out, m.count);
        out += ",\"prev_idx\":";
        write_u64(out, m.prev_idx);
        out += ",\"vecs\":";
        out += '[';
        json::write(out, m.vecs.first);
        out += ',';
        json::write(out, m.vecs.second);
        out += "]";
        out += '}';
    }
    static void read(Reader& r, M& m) {
        Repr repr;
        ring_buffer::buffer::read_object_form(r, repr, "a MultiTypeBuffer struct", [](const Repr&) {});
        M tmp;
        tmp.vecs = std::move(repr.vecs.vecs);
        tmp.index = repr.index;
        tmp.capacity = repr.capacity;
        tmp.count = repr.count;
        tmp.prev_idx = repr.prev_idx;
        m = std::move(tmp);
    }
};

}  // namespace kelvox::json

namespace kelvox::ring_buffer::multi_type_buffer {
using multi_type_buffer::MultiTypeBuffer;
}
