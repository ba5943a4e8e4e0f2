/*
 * Tests the window extremum helpers. rescan_scalar and rescan_wide scan a window for its maximum
 * or minimum and return the value with its age, where the newest element has age 0. step moves a
 * running extreme and its trail forward and calls a search once the trail reaches its limit.
 * Worked windows pin both strategies, including NaN cases where they differ; a random sweep
 * requires them to agree when there is no NaN; and step is traced under both Take modes.
 */
#include <cmath>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "check.hpp"
#include "ring_buffer/extremum.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using extremum::Found;
using extremum::Side;
using V = std::vector<double>;

namespace ring_extremum_test {
const double kNaN = std::nan("");

// Expected results are kept per strategy, because NaN windows give each strategy a different
// answer.
struct RescanCase {
    V window;
    Side side;
    double scalar_value;
    std::uint64_t scalar_age;
    double wide_value;
    std::uint64_t wide_age;
};

// Equality that also counts two NaNs as equal, since only a NaN fails a != a; like ==, it does not
// tell +0 from -0.
bool same(double a, double b) { return (a != a && b != b) || a == b; }
}  // namespace ring_extremum_test
using namespace ring_extremum_test;

TEST(rescan_strategies_on_worked_windows) {
    // In {5, 3, 5, 2} the two 5s tie. The newer one, at index 2, is one step older than the last
    // element, so both strategies report age 1: ties go to the newer position.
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
        // The scalar scan is seeded with the newest element, so in {3, 1, NaN} the NaN seed is
        // what comes back, at age 0.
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
            // -0.0 equals +0.0 under ==, so the value checks pass whatever sign is chosen, but the
            // ages must still match, which forces both strategies onto the same one of the tied
            // zeros.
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
    // CHECK_BITS tells +0 from -0: the maximum is +0 although the newest zero, at index 3 and age
    // 9 - 1 - 3 = 5, holds -0.
    CHECK_BITS(mx.value, 0.0);
    CHECK_EQ(mx.age, 5u);  // newest zero in the block
    V v{1, 0.0, -0.0, 0.0, 5, 5, 5, 5, 5};
    const Found mn = extremum::rescan_wide<Side::Min>(v);
    CHECK_BITS(mn.value, -0.0);
    CHECK_EQ(mn.age, 5u);
}

TEST(step_replace_rule_and_age_test) {
    // While the extreme's trail stays below the limit a tie takes over and a
    // NaN never does (the trail ages); at the limit the search decides. Both
    // ways of choosing.
    const auto search = [](std::span<const double>) { return Found{-1.0, 7}; };
    const V tie{1.0, 5.0}, nan{1.0, kNaN}, low{1.0, 1.0};
    const auto check = [&]<extremum::Take T>() {
        double e = 5;
        std::uint64_t trail = 2;
        // With limit 10, the newest value 5 ties e = 5, so it takes over and the trail drops from
        // 2 to 0.
        extremum::step<Side::Max, T>(tie, 10, e, trail, search);
        CHECK_EQ(e, 5.0);
        CHECK_EQ(trail, 0u);
        extremum::step<Side::Max, T>(nan, 10, e, trail, search);
        CHECK_EQ(e, 5.0);
        CHECK_EQ(trail, 1u);
        trail = 8;
        extremum::step<Side::Max, T>(low, 10, e, trail, search);
        CHECK_EQ(e, 5.0);
        CHECK_EQ(trail, 9u);
        // The trail would reach the limit 10 here, so the search decides and its Found{-1, 7}
        // becomes both the extreme and the trail.
        extremum::step<Side::Max, T>(low, 10, e, trail, search);
        CHECK_EQ(e, -1.0);
        CHECK_EQ(trail, 7u);
    };
    check.template operator()<extremum::Take::Select>();
    check.template operator()<extremum::Take::Branch>();

    // An age of 9 under a limit of 10 gives an empty result, which means accepted; 10 itself is
    // refused with the message.
    CHECK(!extremum::validate_age(9, 10));
    CHECK_EQ(extremum::validate_age(10, 10).value_or(""), std::string("invalid value: integer `10`, expected trail below 10"));
}
