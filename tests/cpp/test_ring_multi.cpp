#include <array>
#include <span>
#include <vector>

#include "check.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_simd_buffer.hpp"
#include "ring_buffer/multi_buffer/multi_mirror_buffer.hpp"
#include "ring_buffer/multi_buffer/ring_buffer.hpp"
#include "ring_buffer/multi_buffer/multi_simd_buffer.hpp"
#include "ring_buffer/multi_type_buffer/multi_type_buffer.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"
#include "ring_buffer/unsync_multi_buffer/unsync_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using single_buffer::Buffer;
using V = std::vector<double>;
using Lane2 = math::LaneVector<2>;
using S = std::span<const double>;

namespace ring_multi_test {
// Lane k of every element, in order.
template <std::size_t L>
V lane_of(const std::vector<math::LaneVector<L>>& v, std::size_t k) {
    V out;
    for (const auto& x : v) out.push_back(x[k]);
    return out;
}
inline Buffer<double> full_buffer(V vals, std::uint64_t index) {
    Buffer<double> b;
    b.capacity = vals.size();
    b.count = vals.size();
    b.vals = std::move(vals);
    b.index = index;
    b.prev_idx = buffer::slot_back(index, b.capacity, 1);
    return b;
}
}  // namespace ring_multi_test
using ring_multi_test::full_buffer;
using ring_multi_test::lane_of;

TEST(multi_buffer_from_slice_pads_and_positions) {
    V a{1.0, 2.0}, b{3.0, 4.0}, c{5.0, 6.0};
    auto m = multi_buffer::ring_buffer::from_slice<3>({S(a), S(b), S(c)}, 4);
    CHECK_EQ(m.vals[0], (V{1.0, 2.0, 0.0, 0.0}));
    CHECK_EQ(m.vals[2], (V{5.0, 6.0, 0.0, 0.0}));
    CHECK_EQ(m.count, 2u);
    CHECK_EQ(m.index, 2u);
    CHECK_EQ(m.prev_idx, 1u);
    CHECK(!m.validate(4));

    // A full window leaves index 0: the next push overwrites the oldest value.
    V d{1.0, 2.0, 3.0};
    auto f = multi_buffer::ring_buffer::from_slice<3>({S(d), S(d), S(d)}, 3);
    CHECK_EQ(f.index, 0u);
    CHECK_EQ(f.prev_idx, 2u);
    const auto last2 = f.to_ordered_by_period(2);
    CHECK_EQ(last2[1], (V{2.0, 3.0}));
    CHECK_THROWS_AS((multi_buffer::ring_buffer::from_slice<3>({S(d), S(d), S(d)}, 0)), InternalError);
}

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

TEST(mirror_multi_buffer_round_trip) {
    V w{1.5, 2.5, 3.5};
    auto m = multi_buffer::mirror_buffer::from_slice<1>({S(w)}, 3);
    CHECK_EQ(m.vals[0], (V{1.5, 2.5, 3.5, 1.5, 2.5, 3.5}));
    CHECK_EQ(m.count, 3u);
    CHECK_EQ(m.index, 0u);
    CHECK_EQ(m.prev_idx, 2u);
    m.push_mirrored({4.5});
    CHECK_EQ(m.vals[0], (V{4.5, 2.5, 3.5, 4.5, 2.5, 3.5}));
    CHECK_EQ(m.index, 1u);
    CHECK_EQ(m.prev_idx, 0u);
    auto win = m.mirrored_window(0);
    CHECK_EQ(V(win.begin(), win.end()), (V{2.5, 3.5, 4.5}));
    CHECK(!m.validate(3, buffer::Storage::Mirrored));

    auto singles = multi_buffer::mirror_buffer::to_single_buffers(m);
    CHECK_EQ(singles[0].vals.size(), 6u);
    CHECK_EQ(singles[0].index, 1u);
    CHECK(!singles[0].validate(3, buffer::Storage::Mirrored));

    // A lane window shorter than the capacity is padded and doubled.
    V a{1.0, 2.0}, b{3.0, 4.0};
    auto p = multi_buffer::mirror_buffer::from_slice<2>({S(a), S(b)}, 5);
    CHECK_EQ(p.vals[1], (V{3.0, 4.0, 0.0, 0.0, 0.0, 3.0, 4.0, 0.0, 0.0, 0.0}));
    CHECK_EQ(p.count, 2u);
    CHECK_EQ(p.index, 2u);
    CHECK_EQ(p.prev_idx, 1u);
    p.push_lanes_mirrored(Lane2{7.0, 8.0});
    CHECK_EQ(p.vals[1][2], 8.0);
    CHECK_EQ(p.vals[1][7], 8.0);
}

TEST(multi_type_buffer_advances_both_series) {
    multi_type_buffer::MultiTypeBuffer<double, Lane2> m(3);
    m.push(1.5, Lane2{1, 2});
    m.push(2.5, Lane2{3, 4});
    auto part = m.to_ordered_vecs();
    CHECK_EQ(part.first, (V{1.5, 2.5}));
    CHECK_EQ(lane_of(part.second, 1), (V{2, 4}));
    m.push(3.5, Lane2{5, 6});
    CHECK_EQ(m.next_out_first(), 1.5);
    m.push(4.5, Lane2{7, 8});
    CHECK_EQ(m.index, 1u);
    CHECK_EQ(m.count, 3u);
    CHECK_EQ(m.prev_idx, 0u);
    auto all = m.to_ordered_vecs();
    CHECK_EQ(all.first, (V{2.5, 3.5, 4.5}));
    CHECK_EQ(lane_of(all.second, 0), (V{3, 5, 7}));
    CHECK_EQ(lane_of(all.second, 1), (V{4, 6, 8}));
    CHECK(!m.validate(3));
    m.vecs.second.resize(2);
    CHECK_EQ(m.validate(3).value_or(""), std::string("invalid length 2, expected vecs.1 with 3 elements"));
    m.vecs.second.resize(1);
    CHECK_THROWS_AS(m.push(1.0, Lane2{}), InternalError);
}

TEST(single_lane_gather_and_scatter) {
    Buffer<double> a = full_buffer({3, 1, 2}, 1);
    Buffer<double> b = full_buffer({10, 20, 30}, 0);
    std::array<const Buffer<double>*, 2> refs{&a, &b};
    auto g = single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const Buffer<double>* const>(refs));
    CHECK_EQ(lane_of(g.vals, 0), (V{1, 2, 3}));
    CHECK_EQ(lane_of(g.vals, 1), (V{10, 20, 30}));
    CHECK_EQ(g.index, 0u);
    CHECK_EQ(g.count, 3u);
    CHECK_EQ(g.prev_idx, 2u);
    auto back = single_buffer::simd_buffer::to_f64_buffers(g);
    REQUIRE(back.size() == 2u);
    CHECK_EQ(back[0].vals, (V{1, 2, 3}));
    CHECK_EQ(back[1].vals, (V{10, 20, 30}));
    for (const auto& x : back) {
        CHECK_EQ(x.index, 0u);
        CHECK_EQ(x.capacity, 3u);
        CHECK_EQ(x.count, 3u);
        CHECK_EQ(x.prev_idx, 2u);
    }

    // A lane with a larger capacity gives only its oldest values and comes
    // back with lane 0's capacity.
    Buffer<double> big = full_buffer({5, 6, 7, 8}, 0);
    std::array<const Buffer<double>*, 2> mixed{&a, &big};
    auto gm = single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const Buffer<double>* const>(mixed));
    CHECK_EQ(lane_of(gm.vals, 1), (V{5, 6, 7}));
    const auto gm_back = single_buffer::simd_buffer::to_f64_buffers(gm);
    CHECK_EQ(gm_back[1].capacity, 3u);

    // The scatter keeps slot order and positions as they are.
    g.push(Lane2{4, 40});
    g.push(Lane2{5, 50});
    auto s = single_buffer::simd_buffer::to_f64_buffers(g);
    CHECK_EQ(s[1].vals, (V{40, 50, 30}));
    CHECK_EQ(s[1].index, 2u);
    CHECK_EQ(s[1].prev_idx, 1u);
    CHECK_EQ(s[1].to_ordered_vec(), (V{30, 40, 50}));

    CHECK_THROWS_AS(single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const Buffer<double>* const>()),
                    InternalError);
}

TEST(two_channel_lane_gather_pads_short_lanes) {
    multi_buffer::MultiBuffer<double, 2> full(4), part(4);
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) full.push({x, -x});
    part.push({7.0, -7.0});
    part.push({8.0, -8.0});
    auto g = multi_buffer::simd_buffer::from_f64_buffers<2>(
        std::array<const multi_buffer::MultiBuffer<double, 2>*, 2>{&full, &part});
    CHECK_EQ(lane_of(g.vals[0], 0), (V{2, 3, 4, 5}));
    CHECK_EQ(lane_of(g.vals[1], 0), (V{-2, -3, -4, -5}));
    CHECK_EQ(lane_of(g.vals[0], 1), (V{7, 8, 0, 0}));
    CHECK_EQ(lane_of(g.vals[1], 1), (V{-7, -8, 0, 0}));
    CHECK_EQ(g.count, 4u);
    CHECK_EQ(g.index, 0u);
    CHECK_EQ(g.prev_idx, 3u);
    auto back = multi_buffer::simd_buffer::to_f64_buffers(g);
    CHECK_EQ(back[0].vals[1], (V{-2, -3, -4, -5}));
    CHECK_EQ(back[1].vals[0], (V{7, 8, 0, 0}));
    CHECK_EQ(back[1].count, 4u);
}

TEST(fixed_seven_slot_lane_gather) {
    using F7 = fixed_single_buffer::FixedRingBuffer<double, 7>;
    F7 a, b;
    for (int i = 1; i <= 9; ++i) a.push(i);
    for (int i = 1; i <= 3; ++i) b.push(10 * i);
    std::array<const F7*, 2> refs{&a, &b};
    auto g = fixed_single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const F7* const>(refs));
    CHECK_EQ(lane_of(std::vector<Lane2>(g.vals.begin(), g.vals.end()), 0), (V{3, 4, 5, 6, 7, 8, 9}));
    CHECK_EQ(lane_of(std::vector<Lane2>(g.vals.begin(), g.vals.end()), 1), (V{10, 20, 30, 0, 0, 0, 0}));
    CHECK_EQ(g.count, 7u);
    CHECK_EQ(g.index, 0u);

    F7 five;
    for (int i = 1; i <= 5; ++i) five.push(i);
    std::array<const F7*, 2> refs5{&five, &b};
    auto g5 = fixed_single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const F7* const>(refs5));
    CHECK_EQ(g5.count, 5u);
    CHECK_EQ(g5.index, 0u);

    std::array<const F7*, 1> one{&a};
    CHECK_THROWS_AS(fixed_single_buffer::simd_buffer::from_f64_buffers<2>(std::span<const F7* const>(one)),
                    InternalError);
}

TEST(unsync_buffer_round_trip_is_lossless) {
    std::array<Buffer<double>, 4> lanes{Buffer<double>(2), Buffer<double>(3), Buffer<double>(5), Buffer<double>(14)};
    for (int step = 0; step < 4; ++step)
        for (std::size_t k = 0; k < 4; ++k) lanes[k].push(100.0 * k + step);
    lanes[1] = Buffer<double>::mirrored(3);  // mirrored slots come along
    lanes[1].push_mirrored(1.0);
    auto u = unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const Buffer<double>>(lanes));
    auto back = u.to_f64_buffers();
    for (std::size_t k = 0; k < 4; ++k) CHECK(back[k] == lanes[k]);
    CHECK_EQ(back[1].vals.size(), 6u);

    // Lanes wrap at their own capacities.
    u.push_lane(0, 9.0);
    CHECK_EQ(u.index[0], 1u);
    u.push_lane(1, 2.0, buffer::Storage::Mirrored);
    CHECK_EQ(u.vals[1][4], 2.0);

    Buffer<double> empty(3);
    std::array<const Buffer<double>*, 4> with_empty{&lanes[0], &empty, &lanes[2], &lanes[3]};
    auto ue = unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const Buffer<double>* const>(with_empty));
    CHECK(ue.to_f64_buffers()[1] == empty);

    std::array<const Buffer<double>*, 3> three{&lanes[0], &lanes[1], &lanes[2]};
    std::array<const Buffer<double>*, 5> five{&lanes[0], &lanes[1], &lanes[2], &lanes[3], &lanes[0]};
    CHECK_THROWS_AS(unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const Buffer<double>* const>(three)),
                    InternalError);
    CHECK_THROWS_AS(unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const Buffer<double>* const>(five)),
                    InternalError);
}
