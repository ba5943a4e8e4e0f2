/*
 * Checks a restored ring buffer's stored positions against its capacity and turns the first
 * failure into refusal text; check_positions runs the checks in a fixed order: capacity, slot
 * count, index, count, prev_idx.
 */
#include "ring_buffer/buffer.hpp"

#include "json/state_check.hpp"

namespace kelvox::ring_buffer::buffer {

std::string invalid_integer(std::uint64_t got, std::string_view what) {
    std::string s = "invalid value: integer `";
    s += std::to_string(got);
    s += "`, expected ";
    s += what;
    return s;
}

std::string slots_expected(std::string_view name, std::uint64_t n) {
    std::string s(name);
    s += " with ";
    s += std::to_string(n);
    s += " elements";
    return s;
}

// Capacity is checked first because the expected slot count is derived from it; nullopt means
// every check passed.
Refusal check_positions(std::uint64_t slots, std::uint64_t index, std::uint64_t capacity, std::uint64_t count,
                        std::uint64_t prev_idx, std::uint64_t expected_capacity, Storage storage,
                        std::string_view vals_name) {
    if (capacity != expected_capacity)
        return invalid_integer(capacity, "capacity " + std::to_string(expected_capacity));
    // Example: capacity 5 needs 10 slots when Mirrored and 5 when Plain.
    const std::uint64_t need = slots_for(capacity, storage);
    if (slots != need)
        return json::invalid_length_text(slots, slots_expected(vals_name, need));
    // A ring of capacity 0 has no slot; only the untouched positions fit it.
    const std::string bound = capacity == 0 ? std::string("0") : "below " + std::to_string(capacity);
    // Example: with capacity 7, index 7 is refused as "expected index below 7"; with capacity 0,
    // only index 0 passes.
    if (capacity == 0 ? index != 0 : index >= capacity) return invalid_integer(index, "index " + bound);
    if (auto r = json::state_check::check_at_most(count, "count", capacity)) return r;
    if (capacity == 0 ? prev_idx != 0 : prev_idx >= capacity) return invalid_integer(prev_idx, "prev_idx " + bound);
    return std::nullopt;
}

}  // namespace kelvox::ring_buffer::buffer
