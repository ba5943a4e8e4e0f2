// What every ring buffer shares: the storage layout choice, slot arithmetic
// and the messages with which a restored buffer is refused.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal_error.hpp"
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

// "invalid length {got}, expected {what}"
std::string invalid_length(std::uint64_t got, std::string_view what);
// "invalid value: integer `{got}`, expected {what}"
std::string invalid_integer(std::uint64_t got, std::string_view what);

// The checks shared by every kind with explicit position fields: the ring has
// `capacity` slots, `slots` stored values, and `index`, `count`, `prev_idx`
// must let every push and read stay inside them.
Refusal check_positions(std::uint64_t slots, std::uint64_t index, std::uint64_t capacity, std::uint64_t count,
                        std::uint64_t prev_idx, std::uint64_t expected_capacity, Storage storage,
                        std::string_view vals_name = "vals");

}  // namespace kelvox::ring_buffer::buffer
