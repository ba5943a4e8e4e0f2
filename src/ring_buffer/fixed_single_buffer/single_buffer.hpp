// A ring of N values whose capacity is fixed at build time, stored inline in
// its owner: filters read their few most recent inputs from it by age.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::fixed_single_buffer::single_buffer {

template <class T, std::size_t N>
struct FixedRingBuffer {
    static_assert(N >= 1);
    static constexpr std::size_t capacity = N;

    std::array<T, N> vals{};     // slots, zero-filled when created
    std::uint64_t index = 0;     // slot of the next write
    std::uint64_t count = 0;     // values held, at most N

    bool full() const { return count >= N; }

    void push(const T& x) {
        ensure(index < N, "fixed ring buffer index outside its slots");
        vals[index] = x;
        index = buffer::advance(index, N);
        if (count < N) ++count;
    }

    // The k-th newest value, k = 1 for the newest, 1 <= k <= N.
    std::size_t slot_of_age(std::uint64_t k) const {
        ensure(k >= 1 && k <= N && index < N, "fixed ring buffer age outside its slots");
        return static_cast<std::size_t>(buffer::slot_back(index, N, k));
    }
    const T& at_age(std::uint64_t k) const { return vals[slot_of_age(k)]; }
    const T& newest() const { return at_age(1); }

    // The values held, oldest first.
    std::vector<T> to_ordered_vec() const {
        std::vector<T> out;
        if (count == 0) return out;
        if (count >= N) {
            ensure(index <= N, "fixed ring buffer index outside its slots");
            out.reserve(N);
            out.insert(out.end(), vals.begin() + index, vals.end());
            out.insert(out.end(), vals.begin(), vals.begin() + index);
            return out;
        }
        out.assign(vals.begin(), vals.begin() + count);
        return out;
    }

    // Refuses a restored ring whose positions would send a push or a read
    // outside its N slots.
    buffer::Refusal validate() const {
        if (index >= N) return buffer::invalid_integer(index, "index below " + std::to_string(N));
        if (count > N) return buffer::invalid_integer(count, "count at most " + std::to_string(N));
        return std::nullopt;
    }

    bool operator==(const FixedRingBuffer&) const = default;
};

// The JSON record as read: arrays of any length, checked against N after the
// object is complete. Object form only; unknown and repeated keys refused.
template <class T>
struct FixedRingRepr {
    std::vector<T> vals;
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    static constexpr std::string_view json_name = "FixedRingBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse, json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("vals", &FixedRingRepr::vals), json::field("index", &FixedRingRepr::index),
                               json::field("count", &FixedRingRepr::count));
    }
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer::single_buffer

namespace kelvox::json {

template <class T, std::size_t N>
struct Codec<ring_buffer::fixed_single_buffer::single_buffer::FixedRingBuffer<T, N>> {
    using B = ring_buffer::fixed_single_buffer::single_buffer::FixedRingBuffer<T, N>;
    using Repr = ring_buffer::fixed_single_buffer::single_buffer::FixedRingRepr<T>;
    static void write(std::string& out, const B& b) {
        out += "{\"vals\":";
        json::write(out, b.vals);
        out += ",\"index\":";
        write_u64(out, b.index);
        out += ",\"count\":";
        write_u64(out, b.count);
        out += '}';
    }
    static void read(Reader& r, B& b) {
        Repr repr;
        ring_buffer::buffer::read_object_form(r, repr, "struct FixedRingBuffer", [](const Repr& x) {
            if (x.vals.size() != N) invalid_length(x.vals.size(), "vals array of length N");
        });
        B tmp;
        std::move(repr.vals.begin(), repr.vals.end(), tmp.vals.begin());
        tmp.index = repr.index;
        tmp.count = repr.count;
        b = std::move(tmp);
    }
};

}  // namespace kelvox::json

namespace kelvox::ring_buffer::fixed_single_buffer {
using single_buffer::FixedRingBuffer;
}
