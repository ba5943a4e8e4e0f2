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
#include "json/state_check.hpp"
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

    // Refuses a restored ring whose positions would send a push or a read
    // outside its N slots.
    buffer::Refusal validate() const {
        if (auto r = json::state_check::check_below(index, "index", N)) return r;
        return json::state_check::check_at_most(count, "count", N);
    }

    bool operator==(const FixedRingBuffer&) const = default;

    // JSON form: object only; unknown and repeated keys refused. The slots
    // read at any length and are checked against N after the last field.
    static constexpr std::string_view json_name = "FixedRingBuffer";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse, json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("vals", &FixedRingBuffer::vals, buffer::fixed_slots),
                               json::field("index", &FixedRingBuffer::index),
                               json::field("count", &FixedRingBuffer::count));
    }
};

}  // namespace kelvox::ring_buffer::fixed_single_buffer::single_buffer

namespace kelvox::ring_buffer::fixed_single_buffer {
using single_buffer::FixedRingBuffer;
}
