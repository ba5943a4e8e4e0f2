// The single ring buffer in which an indicator state keeps the last
// `capacity` values of one series, in the plain or the mirrored layout.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::ring_buffer::single_buffer::generic_buffer {

using buffer::Storage;

// Element type: double or a fixed run of doubles. Fields in declaration order are also
// the key order of the JSON form.
template <class T>
struct Buffer {
    std::vector<T> vals;          // slot order; capacity (plain) or 2 x capacity (mirrored) slots
    std::uint64_t index = 0;      // slot of the next write
    std::uint64_t capacity = 0;   // values the window holds
    std::uint64_t count = 0;      // values held, at most capacity
    std::uint64_t prev_idx = 0;   // slot of the newest value

    Buffer() = default;
    explicit Buffer(std::uint64_t cap, Storage storage = Storage::Plain)
        : vals(checked_slots(cap, storage), T{}), capacity(cap) {}

    static Buffer mirrored(std::uint64_t cap) { return Buffer(cap, Storage::Mirrored); }

    bool full() const { return count == capacity; }

    // Append in the plain layout.
    void push(const T& x) {
        ensure(index < capacity && index < vals.size(), "ring buffer push outside its slots");
        vals[index] = x;
        step();
    }

    // Append in the mirrored layout: the value goes to its slot and to its
    // mirror one capacity further on.
    void push_mirrored(const T& x) {
        ensure(index < capacity && capacity < vals.size() && index < vals.size() - capacity,
               "mirrored ring buffer push outside its slots");
        vals[index] = x;
        vals[index + capacity] = x;
        step();
    }

    // Slot of the k-th newest value, k = 1 for the newest, k <= count.
    std::uint64_t slot_of_age(std::uint64_t k) const {
        ensure(k >= 1 && k <= count && index < capacity, "ring buffer age outside its window");
        return buffer::slot_back(index, capacity, k);
    }
    const T& newest() const { return at_age(1); }
    const T& at_age(std::uint64_t k) const {
        const std::uint64_t s = slot_of_age(k);
        ensure(s < vals.size(), "ring buffer age outside its slots");
        return vals[s];
    }
    // The value the next push overwrites: the oldest one once the buffer is full.
    const T& next_out() const {
        ensure(index < vals.size(), "ring buffer index outside its slots");
        return vals[index];
    }

    // A full ring re-slotted in place: the oldest value in slot 0 (the next
    // to be overwritten), the newest in the last. The multi-series lane
    // paths return their rings in this layout.
    void oldest_first() {
        ensure(capacity >= 1 && vals.size() == capacity && index < capacity && count == capacity,
               "ring buffer re-slotted while not full");
        std::rotate(vals.begin(), vals.begin() + static_cast<std::ptrdiff_t>(index), vals.end());
        index = 0;
        prev_idx = capacity - 1;
    }

    // Mirrored layout: the window, oldest first, as one contiguous run.
    std::uint64_t window_start() const { return count == capacity ? index : 0; }
    std::span<const T> mirrored_window() const {
        const std::uint64_t start = window_start();
        ensure(count <= capacity && start <= vals.size() && count <= vals.size() - start,
               "mirrored ring buffer window outside its slots");
        return std::span<const T>(vals.data() + start, count);
    }

    // The values held, oldest first (plain layout).
    std::vector<T> to_ordered_vec() const {
        std::vector<T> out;
        if (count == 0) return out;
        if (count == capacity) {
            ensure(index <= vals.size(), "ring buffer index outside its slots");
            out.reserve(vals.size());
            out.insert(out.end(), vals.begin() + index, vals.end());
            out.insert(out.end(), vals.begin(), vals.begin() + index);
            return out;
        }
        ensure(count <= vals.size(), "ring buffer count beyond its slots");
        out.assign(vals.begin(), vals.begin() + count);
        return out;
    }

    // Refuses a restored buffer that its owner, with a window of
    // `expected_capacity` values in the given layout, could not use safely.
    buffer::Refusal validate(std::uint64_t expected_capacity, Storage storage = Storage::Plain) const {
        return buffer::check_positions(vals.size(), index, capacity, count, prev_idx, expected_capacity, storage);
    }

    bool operator==(const Buffer&) const = default;

    // JSON form: object only; unknown keys are skipped and a repeated key
    // takes its last value. The positions are taken as they stand; owners
    // refuse unusable ones with validate().
    static constexpr std::string_view json_name = "Buffer";
    static constexpr std::string_view json_expected = "a Buffer struct";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Skip, json::DuplicateKeys::LastWins};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("vals", &Buffer::vals), json::field("index", &Buffer::index),
                               json::field("capacity", &Buffer::capacity), json::field("count", &Buffer::count),
                               json::field("prev_idx", &Buffer::prev_idx));
    }

private:
    static std::size_t checked_slots(std::uint64_t cap, Storage storage) {
        const std::uint64_t n = buffer::slots_for(cap, storage);
        if (n == math::u64_max || n > std::vector<T>().max_size()) internal_error("ring buffer capacity too large");
        return static_cast<std::size_t>(n);
    }
    void step() {
        prev_idx = index;
        index = buffer::advance(index, capacity);
        if (count < capacity) ++count;
    }
};

}  // namespace kelvox::ring_buffer::single_buffer::generic_buffer

namespace kelvox::ring_buffer::single_buffer {
using generic_buffer::Buffer;
}
