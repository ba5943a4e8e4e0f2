// What every ring buffer shares: the storage layout choice, slot arithmetic
// and the messages with which a restored buffer is refused.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "math/period.hpp"

namespace kelvox::ring_buffer::buffer {

// Plain: `capacity` slots. Mirrored: 2 x `capacity` slots, every value stored
// at s and at s + capacity, so that the window, oldest first, is one
// contiguous run that never wraps.
enum class Storage : std::uint8_t { Plain, Mirrored };

// Number of slots a layout needs; saturates so that a huge capacity fails the
// allocation instead of wrapping to a short vector.
constexpr std::uint64_t slots_for(std::uint64_t capacity, Storage storage) {
    return storage == Storage::Mirrored ? math::sat_mul(capacity, 2) : capacity;
}

// Slot of the k-th newest value (k = 1 for the newest) in a ring of
// `capacity` slots whose next write goes to `index`. Unsigned and wrap-free
// for 1 <= k <= capacity and index < capacity.
constexpr std::uint64_t slot_back(std::uint64_t index, std::uint64_t capacity, std::uint64_t k) {
    return index >= k ? index - k : index + (capacity - k);
}

// Next write position after `index`, wrapping at `capacity`.
constexpr std::uint64_t advance(std::uint64_t index, std::uint64_t capacity) {
    const std::uint64_t next = index + 1;
    return next >= capacity ? 0 : next;
}

// A refusal of a restored buffer, in the JSON reader's wording.
using Refusal = std::optional<std::string>;

// "invalid value: integer `{got}`, expected {what}"
std::string invalid_integer(std::uint64_t got, std::string_view what);
// "{name} with {n} elements", the expected length of a slot vector in a
// length refusal: plural even for one slot, the wording restored buffers
// have always been refused with.
std::string slots_expected(std::string_view name, std::uint64_t n);

// The checks shared by every kind with explicit position fields: the ring has
// `capacity` slots, `slots` stored values, and `index`, `count`, `prev_idx`
// must let every push and read stay inside them.
Refusal check_positions(std::uint64_t slots, std::uint64_t index, std::uint64_t capacity, std::uint64_t count,
                        std::uint64_t prev_idx, std::uint64_t expected_capacity, Storage storage,
                        std::string_view vals_name = "vals");

// The slots of a fixed ring (an array member of N elements) in a JSON record:
// written whole; read as an array of any length that must hold exactly N
// once the record's fields are all read ("invalid length 4, expected vals
// array of length N", with the letter N as written).
struct FixedSlots {
    template <class M>
    using wire = std::vector<typename M::value_type>;
    static constexpr json::Settle stage = json::Settle::InRecord;
    template <class M>
    static void write(std::string& out, const M& slots) {
        json::write(out, slots);
    }
    template <class M>
    static void settle(std::string_view field, M& slots, wire<M>&& read) {
        if (read.size() != slots.size()) json::invalid_length(read.size(), std::string(field) + " array of length N");
        std::move(read.begin(), read.end(), slots.begin());
    }
};
inline constexpr FixedSlots fixed_slots{};

}  // namespace kelvox::ring_buffer::buffer
