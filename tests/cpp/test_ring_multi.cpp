/*
 * Tests that MultiBuffer and MultiTypeBuffer advance all their series at one shared index,
 * wrapping like a single ring. A series shorter than the capacity makes validate refuse the buffer
 * and makes push throw InternalError.
 */
#include <string>
#include <vector>

#include "check.hpp"
#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"
#include "ring_buffer/multi_type_buffer/multi_type_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using V = std::vector<double>;
using Pair = json::Numbers<2>;

namespace ring_multi_test {
// Element k of every pair, in order.
V part_of(const std::vector<Pair>& v, std::size_t k) {
    V out;
    for (const auto& x : v) out.push_back(x[k]);
    return out;
}
}  // namespace ring_multi_test
using ring_multi_test::part_of;

TEST(multi_buffer_pushes_every_channel_at_one_position) {
    multi_buffer::MultiBuffer<double, 2> m(3);
    m.push({1.5, 10.5});
    m.push({2.5, 20.5});
    CHECK_EQ(m.vals[1], (V{10.5, 20.5, 0.0}));
    CHECK_EQ(m.count, 2u);
    m.push({3.5, 30.5});
    m.push({4.5, 40.5});
    // The fourth push wraps to slot 0 in both channels, leaving index 1 and prev_idx 0.
    CHECK_EQ(m.vals[0], (V{4.5, 2.5, 3.5}));
    CHECK_EQ(m.vals[1], (V{40.5, 20.5, 30.5}));
    CHECK_EQ(m.index, 1u);
    CHECK_EQ(m.count, 3u);
    CHECK_EQ(m.prev_idx, 0u);
    CHECK(!m.validate(3));

    // One short channel is enough to refuse a restored buffer, and to stop a
    // push that would land outside it.
    m.vals[1].pop_back();
    CHECK_EQ(m.validate(3).value_or(""), std::string("invalid length 2, expected vals with 3 elements"));
    // Index 2 is past the last slot of the now two-slot channel, so the push throws instead of
    // writing.
    m.index = 2;
    CHECK_THROWS_AS(m.push({5.5, 50.5}), InternalError);
}

TEST(multi_type_buffer_advances_both_series) {
    multi_type_buffer::MultiTypeBuffer<double, Pair> m(3);
    for (double x : {1.5, 2.5, 3.5, 4.5}) m.push(x, Pair{x, -x});
    CHECK_EQ(m.vecs.first, (V{4.5, 2.5, 3.5}));
    CHECK_EQ(part_of(m.vecs.second, 0), (V{4.5, 2.5, 3.5}));
    CHECK_EQ(part_of(m.vecs.second, 1), (V{-4.5, -2.5, -3.5}));
    CHECK_EQ(m.index, 1u);
    CHECK_EQ(m.count, 3u);
    CHECK_EQ(m.prev_idx, 0u);
    CHECK(!m.validate(3));
    m.vecs.second.resize(2);
    // vecs.1 names the second series, the Pair one.
    CHECK_EQ(m.validate(3).value_or(""), std::string("invalid length 2, expected vecs.1 with 3 elements"));
    m.vecs.second.resize(1);
    // The Pair series now has one slot while index is still 1, so the push has no slot to write.
    CHECK_THROWS_AS(m.push(1.0, Pair{}), InternalError);
}
