#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "check.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/extremum.hpp"
#include "ring_buffer/multi_buffer/multi_mirror_buffer.hpp"
#include "ring_buffer/unsync_multi_buffer/unsync_mirror_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using extremum::Found;
using extremum::Side;
using V = std::vector<double>;

namespace ring_extremum_test {
const double kNaN = std::nan("");

// Reference: extreme of the last min(count, period) values and the age of its
// newest occurrence (NaN-free input).
Found brute(const V& series, std::size_t upto, std::uint64_t period, Side side) {
    const std::size_t n = std::min<std::size_t>(upto + 1, period);
    Found best{series[upto], 0};
    for (std::size_t age = 1; age < n; ++age) {
        const double v = series[upto - age];
        if (side == Side::Max ? v > best.value : v < best.value) best = {v, age};
    }
    return best;
}

struct RescanCase {
    V window;
    Side side;
    double scalar_value;
    std::uint64_t scalar_age;
    double wide_value;
    std::uint64_t wide_age;
};

bool same(double a, double b) { return (a != a && b != b) || a == b; }
}  // namespace ring_extremum_test
using namespace ring_extremum_test;

TEST(rescan_strategies_on_worked_windows) {
    const RescanCase cases[] = {
        {{5, 3, 5, 2}, Side::Max, 5, 1, 5, 1},
        {{4, 1, 7, 1, 8, 9}, Side::Min, 1, 2, 1, 2},
        {{0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 9, 1}, Side::Max, 9, 1, 9, 1},
        {{7}, Side::Max, 7, 0, 7, 0},
        // NaN: each strategy keeps its own behaviour.
        {{kNaN, 1, 2}, Side::Max, 2, 0, kNaN, 2},
        {{1, kNaN, 5}, Side::Max, 5, 0, 1, 2},
        {{3, 1, kNaN}, Side::Min, kNaN, 0, 3, 2},
        // A NaN inside a whole block is passed over by the eight-wide search.
        {{1, 2, kNaN, 3, 0, 0, 0, 0, 0, 0}, Side::Max, 3, 6, 3, 6},
    };
    for (const auto& c : cases) {
        const std::span<const double> w(c.window);
        const Found s = c.side == Side::Max ? extremum::rescan_scalar<Side::Max>(w, w.back())
                                            : extremum::rescan_scalar<Side::Min>(w, w.back());
        const Found e = c.side == Side::Max ? extremum::rescan_wide<Side::Max>(w) : extremum::rescan_wide<Side::Min>(w);
        CHECK(same(s.value, c.scalar_value));
        CHECK_EQ(s.age, c.scalar_age);
        CHECK(same(e.value, c.wide_value));
        CHECK_EQ(e.age, c.wide_age);
    }
}

TEST(rescan_strategies_agree_without_nan) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> small(-3, 3);  // many ties
    for (std::size_t len = 1; len <= 40; ++len) {
        for (int rep = 0; rep < 30; ++rep) {
            V w(len);
            for (auto& x : w) x = small(rng) * 0.5;
            if (rep % 5 == 0) w[rng() % len] = -0.0;
            const std::span<const double> s(w);
            const Found a = extremum::rescan_scalar<Side::Max>(s, w.back());
            const Found b = extremum::rescan_wide<Side::Max>(s);
            CHECK(a.value == b.value);
            CHECK_EQ(a.age, b.age);
            const Found c = extremum::rescan_scalar<Side::Min>(s, w.back());
            const Found d = extremum::rescan_wide<Side::Min>(s);
            CHECK(c.value == d.value);
            CHECK_EQ(c.age, d.age);
        }
    }
}

TEST(zero_extreme_of_a_block_takes_its_sign_from_the_reduction) {
    // Both zeros in a block: the block step yields +0 as maximum, -0 as minimum.
    V w{-1, -0.0, 0.0, -0.0, -5, -5, -5, -5, -5};
    const Found mx = extremum::rescan_wide<Side::Max>(w);
    CHECK_BITS(mx.value, 0.0);
    CHECK_EQ(mx.age, 5u);  // newest zero in the block
    V v{1, 0.0, -0.0, 0.0, 5, 5, 5, 5, 5};
    const Found mn = extremum::rescan_wide<Side::Min>(v);
    CHECK_BITS(mn.value, -0.0);
    CHECK_EQ(mn.age, 5u);
}

TEST(lane_update_replace_rule_and_age_test) {
    double e = 5;
    std::uint64_t age = 2;
    extremum::update_lane<Side::Max>(e, age, 5.0, 10, {}, false);
    CHECK_EQ(e, 5.0);
    CHECK_EQ(age, 0u);  // a tie takes over
    extremum::update_lane<Side::Max>(e, age, kNaN, 10, {}, false);
    CHECK_EQ(e, 5.0);
    CHECK_EQ(age, 1u);  // NaN never takes over
    // An age already past the period never triggers a search.
    age = 12;
    extremum::update_lane<Side::Max>(e, age, 1.0, 10, {}, false);
    CHECK_EQ(age, 13u);

    CHECK(!extremum::validate_age(9, 10));
    CHECK_EQ(extremum::validate_age(10, 10).value_or(""), std::string("invalid value: integer `10`, expected trail below 10"));
}

TEST(multi_lane_extremes_worked_example) {
    using L2 = math::LaneVector<2>;
    for (int wide = 0; wide < 2; ++wide) {
        auto buf = multi_buffer::MultiBuffer<double, 2>::mirrored(4);
        extremum::Tracker<L2, 2> mx{L2{9.0, 1.0}, {0, 0}}, mn = mx;
        buf.push_lanes_mirrored(L2{9.0, 1.0});
        for (double x : {5.0, 3.0, 5.0, 2.0}) {
            if (x == 2.0) {
                // After 9, 5, 3, 5: the maximum is the 9 aged 3, the minimum the 3 aged 1.
                CHECK_EQ(mx.extremes[0], 9.0);
                CHECK_EQ(mx.ages[0], 3u);
                CHECK_EQ(mn.extremes[0], 3.0);
                CHECK_EQ(mn.ages[0], 1u);
            }
            const L2 nv{x, x};
            buf.push_lanes_mirrored(nv);
            if (wide) {
                multi_buffer::mirror_buffer::min<8>(buf, mn, nv, 4);
                multi_buffer::mirror_buffer::max<8>(buf, mx, nv, 4);
            } else {
                multi_buffer::mirror_buffer::min<1>(buf, mn, nv, 4);
                multi_buffer::mirror_buffer::max<1>(buf, mx, nv, 4);
            }
        }
        // Window 5, 3, 5, 2 (full, index in the middle): the 9 aged out and
        // the newer 5 wins; the minimum took the 2 by the replace rule.
        CHECK_EQ(buf.index, 1u);
        CHECK_EQ(mx.extremes[0], 5.0);
        CHECK_EQ(mx.ages[0], 1u);
        CHECK_EQ(mn.extremes[0], 2.0);
        CHECK_EQ(mn.ages[0], 0u);
        // The returned copy equals the stored tracker.
        L2 ex = mx.extremes;
        std::array<std::uint64_t, 2> ag = mx.ages;
        const auto ret = multi_buffer::mirror_buffer::max<1>(buf, ex, ag, L2{0.0, 0.0}, 4);
        CHECK(math::same_bits(ret.extremes, ex));
        CHECK(ret.ages == ag);
    }
}

// Rolling extremes of every period against the reference, for both rescans,
// from the first value on (filling, then full and wrapping).
template <std::size_t K>
void run_against_reference(std::uint64_t period) {
    using L4 = math::LaneVector<4>;
    std::mt19937_64 rng(period * 31 + K);
    std::uniform_real_distribution<double> d(-10, 10);
    std::array<V, 4> series;
    for (auto& s : series) {
        s.resize(60);
        for (auto& x : s) x = std::round(d(rng));  // ties included
    }
    auto buf = multi_buffer::MultiBuffer<double, 4>::mirrored(period);
    L4 first{series[0][0], series[1][0], series[2][0], series[3][0]};
    extremum::Tracker<L4, 4> mx{first, {}}, mn{first, {}};
    buf.push_lanes_mirrored(first);
    for (std::size_t t = 1; t < 60; ++t) {
        const L4 nv{series[0][t], series[1][t], series[2][t], series[3][t]};
        buf.push_lanes_mirrored(nv);
        multi_buffer::mirror_buffer::min<K>(buf, mn, nv, period);
        multi_buffer::mirror_buffer::max<K>(buf, mx, nv, period);
        for (std::size_t k = 0; k < 4; ++k) {
            const Found rmax = brute(series[k], t, period, Side::Max);
            const Found rmin = brute(series[k], t, period, Side::Min);
            CHECK(mx.extremes[k] == rmax.value);
            CHECK_EQ(mx.ages[k], rmax.age);
            CHECK(mn.extremes[k] == rmin.value);
            CHECK_EQ(mn.ages[k], rmin.age);
        }
    }
}

TEST(multi_lane_extremes_match_reference_for_every_period) {
    for (std::uint64_t p = 1; p <= 25; ++p) {
        run_against_reference<1>(p);
        run_against_reference<8>(p);
    }
}

TEST(unsync_lanes_choose_their_rescan_by_period) {
    using L4 = math::LaneVector<4>;
    const std::array<std::uint64_t, 4> periods{13, 14, 3, 20};
    std::array<single_buffer::Buffer<double>, 4> lanes;
    for (std::size_t k = 0; k < 4; ++k) lanes[k] = single_buffer::Buffer<double>::mirrored(periods[k]);
    auto u = unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const single_buffer::Buffer<double>>(lanes));

    // NaN-free: every lane follows the reference extreme of its own period.
    std::mt19937_64 rng(3);
    V s(70);
    for (auto& x : s) x = double(rng() % 9);
    extremum::Tracker<L4, 4> mx{L4(s[0]), {}}, mn{L4(s[0]), {}};
    for (std::size_t k = 0; k < 4; ++k) u.push_lane(k, s[0], buffer::Storage::Mirrored);
    for (std::size_t t = 1; t < s.size(); ++t) {
        for (std::size_t k = 0; k < 4; ++k) u.push_lane(k, s[t], buffer::Storage::Mirrored);
        unsync_multi_buffer::mirror_buffer::min(u, mn, L4(s[t]), periods);
        unsync_multi_buffer::mirror_buffer::max(u, mx, L4(s[t]), periods);
        for (std::size_t k = 0; k < 4; ++k) {
            CHECK(mx.extremes[k] == brute(s, t, periods[k], Side::Max).value);
            CHECK_EQ(mx.ages[k], brute(s, t, periods[k], Side::Max).age);
            CHECK(mn.extremes[k] == brute(s, t, periods[k], Side::Min).value);
            CHECK_EQ(mn.ages[k], brute(s, t, periods[k], Side::Min).age);
        }
    }

    // A window that starts with NaN tells the strategies apart: period 13
    // searches from the newest value (scalar), period 14 seeds with the oldest
    // (eight-wide) and keeps the NaN.
    std::array<single_buffer::Buffer<double>, 4> nl;
    for (std::size_t k = 0; k < 4; ++k) {
        nl[k] = single_buffer::Buffer<double>::mirrored(periods[k]);
        nl[k].push_mirrored(kNaN);
        for (std::uint64_t i = 1; i < periods[k]; ++i) nl[k].push_mirrored(double(i));
    }
    auto un = unsync_multi_buffer::UnsyncBuffer<4>::from_buffers(std::span<const single_buffer::Buffer<double>>(nl));
    L4 ex(100.0);
    std::array<std::uint64_t, 4> ages{12, 13, 2, 19};  // every lane rescans
    L4 newest{12.0, 13.0, 2.0, 19.0};
    unsync_multi_buffer::mirror_buffer::max(un, ex, ages, newest, periods);
    CHECK_EQ(ex[0], 12.0);
    CHECK_EQ(ages[0], 0u);
    CHECK(std::isnan(ex[1]));
    CHECK_EQ(ages[1], 13u);
    CHECK_EQ(ex[2], 2.0);
    CHECK(std::isnan(ex[3]));
}
