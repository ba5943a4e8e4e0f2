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

TEST(multi_buffer_push_and_ordered_views) {
    multi_buffer::MultiBuffer<double, 2> m(3);
    m.push({1.5, 10.5});
    m.push({2.5, 20.5});
    const auto filling = m.to_ordered_vec();
    CHECK_EQ(filling[1], (V{10.5, 20.5}));
    m.push({3.5, 30.5});
    m.push({4.5, 40.5});
    auto o = m.to_ordered_vec();
    CHECK_EQ(o[0], (V{2.5, 3.5, 4.5}));
    CHECK_EQ(o[1], (V{20.5, 30.5, 40.5}));
    auto newest = m.to_ordered_by_period(1);
    CHECK_EQ(newest[0], (V{4.5}));
    CHECK_EQ(newest[1], (V{40.5}));
    CHECK(m.to_ordered_by_period(0)[0].empty());

    // One short channel is enough to refuse a restored buffer.
    m.vals[1].pop_back();
    CHECK_EQ(m.validate(3).value_or(""), std::string("invalid length 2, expected vals with 3 elements"));
    CHECK_THROWS_AS(m.to_ordered_by_period(2), InternalError);
}

TEST(multi_type_buffer_advances_both_series) {
    multi_type_buffer::MultiTypeBuffer<double, Pair> m(3);
    m.push(1.5, Pair{1, 2});
    m.push(2.5, Pair{3, 4});
    auto part = m.to_ordered_vecs();
    CHECK_EQ(part.first, (V{1.5, 2.5}));
    CHECK_EQ(part_of(part.second, 1), (V{2, 4}));
    m.push(3.5, Pair{5, 6});
    CHECK_EQ(m.next_out_first(), 1.5);
    m.push(4.5, Pair{7, 8});
    CHECK_EQ(m.index, 1u);
    CHECK_EQ(m.count, 3u);
    CHECK_EQ(m.prev_idx, 0u);
    auto all = m.to_ordered_vecs();
    CHECK_EQ(all.first, (V{2.5, 3.5, 4.5}));
    CHECK_EQ(part_of(all.second, 0), (V{3, 5, 7}));
    CHECK_EQ(part_of(all.second, 1), (V{4, 6, 8}));
    CHECK(!m.validate(3));
    m.vecs.second.resize(2);
    CHECK_EQ(m.validate(3).value_or(""), std::string("invalid length 2, expected vecs.1 with 3 elements"));
    m.vecs.second.resize(1);
    CHECK_THROWS_AS(m.push(1.0, Pair{}), InternalError);
}
