/*
 * Tests the single-series rings: the growable Buffer and the fixed-size FixedRingBuffer and
 * FixedMirrorBuffer. A push writes slot index and advances it, wrapping at capacity; prev_idx
 * marks the newest slot, and count stops at capacity. Reads by age count the newest value as age
 * 1. Mirrored storage writes each value twice so the window is one contiguous span. validate
 * returns an empty Refusal when it accepts and the message otherwise, and operations on fields
 * that disagree throw InternalError.
 */
#include <cmath>
#include <vector>

#include "check.hpp"
#include "core/internal_error.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_mirror_buffer.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using single_buffer::Buffer;
using V = std::vector<double>;

namespace ring_single_test {
// An empty Refusal means accepted and becomes the text <accepted>, so every result compares as a
// string.
std::string refusal(const buffer::Refusal& r) { return r.value_or("<accepted>"); }
}  // namespace ring_single_test
using ring_single_test::refusal;

TEST(ring_buffer_push_fills_then_wraps) {
    Buffer<double> b(3);
    CHECK_EQ(b.vals, (V{0.0, 0.0, 0.0}));
    CHECK(b.to_ordered_vec().empty());
    b.push(1.5);
    b.push(2.5);
    CHECK_EQ(b.vals, (V{1.5, 2.5, 0.0}));
    CHECK_EQ(b.index, 2u);
    CHECK_EQ(b.count, 2u);
    CHECK_EQ(b.prev_idx, 1u);
    // to_ordered_vec lists only the count pushed values, oldest first, leaving out the unwritten
    // slot.
    CHECK_EQ(b.to_ordered_vec(), (V{1.5, 2.5}));

    b.push(3.5);
    b.push(4.5);
    CHECK_EQ(b.vals, (V{4.5, 2.5, 3.5}));
    CHECK_EQ(b.index, 1u);
    CHECK_EQ(b.count, 3u);
    CHECK_EQ(b.prev_idx, 0u);
    CHECK_EQ(b.to_ordered_vec(), (V{2.5, 3.5, 4.5}));
    // Reading by age and the slot the next push overwrites.
    CHECK_EQ(b.newest(), 4.5);
    CHECK_EQ(b.at_age(3), 2.5);
    // Slot 1, at index, holds 2.5, the oldest value, which the next push overwrites.
    CHECK_EQ(b.next_out(), 2.5);
}

TEST(ring_buffer_ages_wrap_with_index_at_zero) {
    // Index 0 on a full ring: the slots by age wrap below zero.
    Buffer<double> b(4);
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}) b.push(x);
    CHECK_EQ(b.index, 0u);
    CHECK_EQ(b.prev_idx, 3u);
    // Age 1 is the slot before index, wrapping: (0 - 1) mod 4 = 3. Age 3 is slot 1, which holds
    // 6.0 of {5, 6, 7, 8}.
    CHECK_EQ(b.slot_of_age(1), 3u);
    CHECK_EQ(b.at_age(3), 6.0);
    CHECK_EQ(b.to_ordered_vec(), (V{5.0, 6.0, 7.0, 8.0}));
}

TEST(ring_buffer_oldest_first_reslots_a_full_ring) {
    Buffer<double> b(5);
    for (int i = 1; i <= 8; ++i) b.push(double(i));  // next write at slot 3
    // Eight pushes into five slots leave index 3, where the oldest value 4 sits. oldest_first
    // rotates it to slot 0, so index becomes 0 and prev_idx 4.
    b.oldest_first();
    CHECK_EQ(b.vals, (V{4, 5, 6, 7, 8}));
    CHECK_EQ(b.index, 0u);
    CHECK_EQ(b.prev_idx, 4u);
    CHECK_EQ(b.count, 5u);
    b.push(9.0);  // overwrites the oldest
    CHECK_EQ(b.vals, (V{9, 5, 6, 7, 8}));
    Buffer<double> filling(4);
    filling.push(1.0);
    // A ring still filling (count 1 of 4) is refused with InternalError.
    CHECK_THROWS_AS(filling.oldest_first(), InternalError);
}

TEST(ring_buffer_mirrored_window_is_contiguous) {
    auto b = Buffer<double>::mirrored(3);
    CHECK_EQ(b.vals.size(), 6u);
    b.push_mirrored(1.5);
    b.push_mirrored(2.5);
    CHECK_EQ(std::vector<double>(b.mirrored_window().begin(), b.mirrored_window().end()), (V{1.5, 2.5}));
    b.push_mirrored(3.5);
    b.push_mirrored(4.5);
    // Each push writes slot index and slot index + 3, so the second half repeats the first.
    CHECK_EQ(b.vals, (V{4.5, 2.5, 3.5, 4.5, 2.5, 3.5}));
    // Once full, the window starts at index 1 and its three values run contiguously, oldest to
    // newest.
    CHECK_EQ(b.window_start(), 1u);
    auto w = b.mirrored_window();
    CHECK_EQ(std::vector<double>(w.begin(), w.end()), (V{2.5, 3.5, 4.5}));
}

TEST(ring_buffer_refuses_unusable_restored_positions) {
    Buffer<double> good(4);
    good.push(1.0);
    CHECK(!good.validate(4));

    struct Case {
        V vals;
        std::uint64_t index, capacity, count, prev_idx;
        buffer::Storage storage;
        const char* message;
    };
    // Each case breaks one field against capacity 4; mirrored storage needs twice that, 8 values.
    const Case cases[] = {
        {V(4), 0, 5, 0, 0, buffer::Storage::Plain, "invalid value: integer `5`, expected capacity 4"},
        {V(3), 0, 4, 0, 0, buffer::Storage::Plain, "invalid length 3, expected vals with 4 elements"},
        {V(4), 0, 4, 0, 0, buffer::Storage::Mirrored, "invalid length 4, expected vals with 8 elements"},
        {V(4), 4, 4, 0, 0, buffer::Storage::Plain, "invalid value: integer `4`, expected index below 4"},
        {V(4), 0, 4, 5, 0, buffer::Storage::Plain, "invalid value: integer `5`, expected count at most 4"},
        {V(4), 0, 4, 4, 9, buffer::Storage::Plain, "invalid value: integer `9`, expected prev_idx below 4"},
    };
    for (const Case& c : cases) {
        Buffer<double> b;
        b.vals = c.vals;
        b.index = c.index;
        b.capacity = c.capacity;
        b.count = c.count;
        b.prev_idx = c.prev_idx;
        auto r = b.validate(4, c.storage);
        REQUIRE(r.has_value());
        CHECK_EQ(*r, std::string(c.message));
    }
}

TEST(ring_buffer_operations_never_leave_their_slots) {
    // A buffer whose fields disagree (as a restored one could) stops with the
    // internal error instead of touching memory outside vals.
    Buffer<double> b;
    b.vals = V(2);
    b.capacity = 4;
    b.index = 3;
    // vals has two slots while capacity is 4, so index 3 would write outside vals.
    CHECK_THROWS_AS(b.push(1.0), InternalError);
    b.index = 1;
    // A mirrored push at index 1 also writes slot 1 + 4 = 5, which is past the two slots.
    CHECK_THROWS_AS(b.push_mirrored(1.0), InternalError);
    b.count = 4;
    CHECK_THROWS_AS(b.mirrored_window(), InternalError);
    CHECK_THROWS_AS(b.at_age(3), InternalError);
    b.index = 3;
    CHECK_THROWS_AS(b.to_ordered_vec(), InternalError);
    // With capacity 0 there is no slot to push into.
    Buffer<double> zero(0);
    CHECK_THROWS_AS(zero.push(1.0), InternalError);
}

TEST(fixed_ring_buffer_reads_by_age) {
    fixed_single_buffer::FixedRingBuffer<double, 4> b;
    for (double x : {1.5, 2.5, 3.5, 4.5, 5.5, 6.5}) b.push(x);
    // Six pushes into four slots: 5.5 and 6.5 overwrote slots 0 and 1, so index is 2 and that slot
    // holds the oldest value.
    CHECK_EQ(std::vector<double>(b.vals.begin(), b.vals.end()), (V{5.5, 6.5, 3.5, 4.5}));
    CHECK_EQ(b.index, 2u);
    CHECK_EQ(b.count, 4u);
    CHECK_EQ(b.newest(), 6.5);
    CHECK_EQ(b.slot_of_age(1), 1u);
    CHECK_EQ(b.at_age(4), 3.5);
    // The oldest value, age 4, sits at index, the slot the next push overwrites.
    CHECK_EQ(b.slot_of_age(4), 2u);

    fixed_single_buffer::FixedRingBuffer<double, 3> c;
    c.push(1.5);
    c.push(2.5);
    CHECK_EQ(std::vector<double>(c.vals.begin(), c.vals.end()), (V{1.5, 2.5, 0.0}));
    // While filling, age 2 is one slot back from the newest value at slot 1, which makes it slot
    // 0.
    CHECK_EQ(c.at_age(2), 1.5);
    CHECK(!c.validate());
    c.index = 3;
    CHECK_EQ(refusal(c.validate()), std::string("invalid value: integer `3`, expected index below 3"));
    CHECK_THROWS_AS(c.push(1.0), InternalError);
    c.index = 0;
    c.count = 4;
    CHECK_EQ(refusal(c.validate()), std::string("invalid value: integer `4`, expected count at most 3"));
}

TEST(fixed_mirror_buffer_keeps_window_in_order) {
    fixed_single_buffer::FixedMirrorBuffer<double, 50> b;
    for (int i = 1; i <= 3; ++i) b.push(i);
    CHECK_EQ(b.window().size(), 3u);
    CHECK_EQ(b.view[0], 1.0);
    CHECK_EQ(b.view[2], 3.0);
    // view holds the window from its first slot, and its unwritten slots are still zero.
    CHECK_EQ(b.view[3], 0.0);
    CHECK_EQ(b.view[49], 0.0);
    for (int i = 4; i <= 51; ++i) b.push(i);
    CHECK_EQ(b.ring[0], 51.0);
    // After 51 pushes into 50 slots, 51 overwrote slot 0 and slot s holds s + 1.
    for (int s = 1; s < 50; ++s) CHECK_EQ(b.ring[s], double(s + 1));
    CHECK_EQ(b.index, 1u);
    CHECK_EQ(b.count, 50u);
    auto w = b.window();
    REQUIRE(w.size() == 50u);
    for (int p = 0; p < 50; ++p) CHECK_EQ(w[p], double(p + 2));
    CHECK(!b.validate());
    b.index = 50;
    CHECK(b.validate().has_value());
    CHECK_THROWS_AS(b.push(1.0), InternalError);
}
