// Window extrema: the rescan forms and their NaN and signed-zero rules, the
// rolling states, MAX, MIN and VHF over one series, their continuation and
// saved states, and the lane paths against single-series runs.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "indicators/max/max.hpp"
#include "indicators/max/max_lanes.hpp"
#include "indicators/min/min.hpp"
#include "indicators/min/min_lanes.hpp"
#include "indicators/vhf/vhf.hpp"
#include "indicators/vhf/vhf_lanes.hpp"
#include "kernels/window_extremum.hpp"
#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "ring_buffer/extremum.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;
using Series = std::vector<double>;
namespace ex = kelvox::ring_buffer::extremum;

namespace extrema_test {

const double qnan = std::numeric_limits<double>::quiet_NaN();

using check::in1;
using check::opt;

template <class A, class B>
bool same_bits(const A& a, const B& b) {
    return check::same_bits_all(a, b);
}

// Extreme of a NaN-free window and the age of its newest occurrence.
ex::Found brute(std::span<const double> w, bool is_max) {
    ex::Found best{w.back(), 0};
    for (std::size_t age = 1; age < w.size(); ++age) {
        const double v = w[w.size() - 1 - age];
        if (is_max ? v > best.value : v < best.value) best = {v, age};
    }
    return best;
}

// Random walk rounded to halves: many ties, no zeros of either sign.
Series walk(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> step(-3, 3);
    Series x(n);
    double v = 1000.5;
    for (auto& e : x) {
        v += step(rng) * 0.5;
        e = v;
    }
    return x;
}

Series brute_series(const Series& x, std::uint64_t p, bool is_max) {
    Series out;
    for (std::size_t i = 0; i + p <= x.size(); ++i) out.push_back(brute(std::span(x).subspan(i, p), is_max).value);
    return out;
}

Series vhf_brute(const Series& x, std::uint64_t p) {
    Series out;
    for (std::size_t t = p; t < x.size(); ++t) {
        double hi = x[t], lo = x[t], s = 0.0;
        for (std::size_t i = t + 1 - p; i <= t; ++i) {
            hi = std::max(hi, x[i]);
            lo = std::min(lo, x[i]);
        }
        for (std::size_t i = t + 1 - p; i <= t; ++i) s += std::fabs(x[i] - x[i - 1]);
        out.push_back((hi - lo) / vhf::divisor(s));
    }
    return out;
}

}  // namespace extrema_test
using namespace extrema_test;

// ----------------------------------------------------------------- rescans

TEST(extrema_rescan_forms_resolve_ties_to_the_newest_value) {
    struct Case {
        Series w;
        bool is_max;
        double value;
        std::uint64_t age;
    };
    const Case cases[] = {
        {{3, 5, 5, 1}, true, 5, 1},
        {{2, 1, 1, 4}, false, 1, 1},
        // Equal extremes in two blocks and between the body and the tail.
        {{0, 9, 1, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 1, 1, 1, 9, 1}, true, 9, 1},
        {{5, 1, 7, 7, 7, 7, 7, 7, 7, 1, 7, 7, 7, 7, 7, 7, 7, 1, 7}, false, 1, 1},
    };
    for (const auto& c : cases) {
        const std::span<const double> w(c.w);
        const std::span<const double> older = w.first(w.size() - 1);
        ex::Found f[6];
        if (c.is_max) {
            f[0] = kernels::window_extremum::rescan<ex::Side::Max, 1>(w);
            f[1] = kernels::window_extremum::rescan<ex::Side::Max, 4>(w);
            f[2] = kernels::window_extremum::rescan<ex::Side::Max, 8>(w);
            f[3] = ex::rescan_scalar<ex::Side::Max>(w, w.back());
            f[4] = ex::rescan_older<ex::Side::Max>(older, w.back());
            f[5] = ex::rescan_older<ex::Side::Max, ex::Tail::NanTakes>(older, w.back());
        } else {
            f[0] = kernels::window_extremum::rescan<ex::Side::Min, 1>(w);
            f[1] = kernels::window_extremum::rescan<ex::Side::Min, 4>(w);
            f[2] = kernels::window_extremum::rescan<ex::Side::Min, 8>(w);
            f[3] = ex::rescan_scalar<ex::Side::Min>(w, w.back());
            f[4] = ex::rescan_older<ex::Side::Min>(older, w.back());
            f[5] = f[4];
        }
        for (const auto& r : f) {
            CHECK_EQ(r.value, c.value);
            CHECK_EQ(r.age, c.age);
        }
    }
}

TEST(extrema_rescan_forms_agree_with_a_direct_search_without_nan) {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> small(1, 6);
    for (std::size_t n = 2; n <= 45; ++n) {
        for (int rep = 0; rep < 20; ++rep) {
            Series w(n);
            for (auto& v : w) v = small(rng);
            const std::span<const double> s(w);
            const std::span<const double> older = s.first(n - 1);
            for (bool is_max : {true, false}) {
                const ex::Found want = brute(s, is_max);
                ex::Found got[5];
                if (is_max) {
                    got[0] = kernels::window_extremum::rescan<ex::Side::Max, 1>(s);
                    got[1] = kernels::window_extremum::rescan<ex::Side::Max, 4>(s);
                    got[2] = kernels::window_extremum::rescan<ex::Side::Max, 8>(s);
                    got[3] = ex::rescan_older<ex::Side::Max>(older, w.back());
                    got[4] = ex::rescan_older<ex::Side::Max, ex::Tail::NanTakes>(older, w.back());
                } else {
                    got[0] = kernels::window_extremum::rescan<ex::Side::Min, 1>(s);
                    got[1] = kernels::window_extremum::rescan<ex::Side::Min, 4>(s);
                    got[2] = kernels::window_extremum::rescan<ex::Side::Min, 8>(s);
                    got[3] = ex::rescan_older<ex::Side::Min>(older, w.back());
                    got[4] = got[3];
                }
                for (const auto& g : got) {
                    CHECK_EQ(g.value, want.value);
                    CHECK_EQ(g.age, want.age);
                }
            }
        }
    }
}

TEST(extrema_rescan_nan_rules_of_each_form) {
    const double N = qnan;
    struct Case {
        const char* form;
        ex::Found got;
        double value;
        std::uint64_t age;
    };
    // Window of 14 values: K = 4 has three blocks and a tail of one value,
    // K = 8 one block and a tail of five.
    Series w14 = {4, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
    Series nan_oldest = w14;
    nan_oldest[0] = N;
    Series nan_tail_first = w14;
    nan_tail_first[9] = N;  // first tail value at K = 8
    Series nan_newest = w14;
    nan_newest[13] = N;
    Series older15 = {1, 2, 9, 3, 4, 5, 6, 7, 8, 2, 3, 4, 5, 6, 7};  // 15 older values: one block, tail of six
    Series older15_nan_tail = older15;
    older15_nan_tail[14] = N;  // the last tail value
    Series older15_nan_oldest = older15;
    older15_nan_oldest[0] = N;
    const Case cases[] = {
        // One at a time: the maximum walks forward (a NaN oldest value stays),
        // the minimum walks back (a NaN newest value stays).
        {"max scalar, NaN oldest", kernels::window_extremum::rescan<ex::Side::Max, 1>(nan_oldest), N, 13},
        {"max scalar, NaN newest", kernels::window_extremum::rescan<ex::Side::Max, 1>(nan_newest), 4, 13},
        {"min scalar, NaN newest", kernels::window_extremum::rescan<ex::Side::Min, 1>(nan_newest), N, 0},
        {"min scalar, NaN oldest", kernels::window_extremum::rescan<ex::Side::Min, 1>(nan_oldest), 1, 0},
        // Chunked: a NaN oldest value stays at every width.
        {"max K4, NaN oldest", kernels::window_extremum::rescan<ex::Side::Max, 4>(nan_oldest), N, 13},
        {"max K8, NaN oldest", kernels::window_extremum::rescan<ex::Side::Max, 8>(nan_oldest), N, 13},
        {"min K8, NaN oldest", kernels::window_extremum::rescan<ex::Side::Min, 8>(nan_oldest), N, 13},
        // A NaN first tail value hides the maximum's tail; a NaN newest value the minimum's.
        {"max K8, NaN first tail value", kernels::window_extremum::rescan<ex::Side::Max, 8>(nan_tail_first), 4, 13},
        {"min K8, NaN newest", kernels::window_extremum::rescan<ex::Side::Min, 8>(nan_newest), 1, 6},
        // Older values and x: x wins whenever the merge comparison fails.
        {"lane min, NaN x", ex::rescan_older<ex::Side::Min>(std::span<const double>(older15), N), N, 0},
        {"lane max, NaN x", ex::rescan_older<ex::Side::Max>(std::span<const double>(older15), N), N, 0},
        {"lane max, older maximum", ex::rescan_older<ex::Side::Max>(std::span<const double>(older15), 5.0), 9, 13},
        // MAX's own lane tail: a NaN last tail value takes over, so x wins.
        {"MAX lane tail, NaN in tail",
         ex::rescan_older<ex::Side::Max, ex::Tail::NanTakes>(std::span<const double>(older15_nan_tail), 5.0), 5, 0},
        {"ordered lane tail, NaN in tail",
         ex::rescan_older<ex::Side::Max, ex::Tail::Ordered>(std::span<const double>(older15_nan_tail), 5.0), 9, 13},
        // A NaN oldest value: ordered tails never replace it (x wins), the
        // MAX tail replaces it with the tail's maximum.
        {"ordered lane tail, NaN oldest",
         ex::rescan_older<ex::Side::Max>(std::span<const double>(older15_nan_oldest), 5.0), 5, 0},
        {"MAX lane tail, NaN oldest",
         ex::rescan_older<ex::Side::Max, ex::Tail::NanTakes>(std::span<const double>(older15_nan_oldest), 5.0), 7, 1},
    };
    for (const auto& c : cases) {
        if (!(check::same_bits(c.got.value, c.value) || (std::isnan(c.got.value) && std::isnan(c.value))) ||
            c.got.age != c.age)
            check::fail(__FILE__, __LINE__, std::string(c.form) + ": got " + std::to_string(c.got.value) + " age " +
                                                std::to_string(c.got.age));
    }
}

TEST(extrema_block_search_signed_zero_rule) {
    // Inside a block the maximum is +0 and the minimum -0 whatever their
    // order; the position is the newest value comparing equal.
    Series w = {-1, -0.0, 0.0, -0.0, -5, -5, -5, -5, -5};
    for (int k : {4, 8}) {
        const ex::Found f = k == 4 ? kernels::window_extremum::rescan<ex::Side::Max, 4>(w) : kernels::window_extremum::rescan<ex::Side::Max, 8>(w);
        CHECK_BITS(f.value, 0.0);
        CHECK_EQ(f.age, 5u);
    }
    Series v = {1, 0.0, -0.0, 0.0, 5, 5, 5, 5, 5};
    const ex::Found g = kernels::window_extremum::rescan<ex::Side::Min, 4>(v);
    CHECK_BITS(g.value, -0.0);
    CHECK_EQ(g.age, 5u);
    // One at a time, the value is the one at the chosen position.
    const ex::Found h = kernels::window_extremum::rescan<ex::Side::Max, 1>(std::span<const double>(w).first(4));
    CHECK_BITS(h.value, -0.0);
    CHECK_EQ(h.age, 0u);
}

TEST(extrema_block_and_lane_searches_positions) {
    // Whole-window block searches: the newest position among equal values.
    Series w = {3, 5, 5, 1, 0, 2, 5, 1, 1};
    const ex::Found a = ex::rescan_wide<ex::Side::Max, 4>(w);
    CHECK_EQ(a.age, 2u);
    CHECK_EQ(a.value, 5.0);
    CHECK_EQ((ex::rescan_wide<ex::Side::Max, 8>(w).age), 2u);
    const ex::Found c = ex::rescan_wide<ex::Side::Min, 8>(w);
    CHECK_EQ(c.age, 4u);
    CHECK_EQ(c.value, 0.0);
    // One value: age 0.
    CHECK_EQ((ex::rescan_wide<ex::Side::Min, 4>(std::span<const double>(w).first(1)).age), 0u);
    // Older values merged with x: x (age 0) wins ties and NaN.
    Series older = {4, 6, 2, 8, 3, 9, 1, 5, 7, 2, 8, 4, 6, 3};
    const ex::Found d = ex::rescan_older<ex::Side::Min>(older, 1.0);
    CHECK_EQ(d.age, 0u);
    CHECK_EQ(d.value, 1.0);
    CHECK_EQ(ex::rescan_older<ex::Side::Min>(older, 1.5).age, 8u);
    const ex::Found f = ex::rescan_older<ex::Side::Min>(older, qnan);
    CHECK_EQ(f.age, 0u);
    CHECK(std::isnan(f.value));
    CHECK_EQ(ex::rescan_older<ex::Side::Max>(older, 9.0).age, 0u);
    CHECK_EQ(ex::rescan_older<ex::Side::Max>(older, 8.5).age, 9u);
}

// ----------------------------------------------------------------- states

TEST(extrema_init_state_and_streaming_loop) {
    for (std::uint64_t p : {1u, 3u, 4u, 5u, 14u, 29u, 30u, 41u}) {
        const Series x = walk(p + 20, p);
        Series first(1, -1.0);
        const max::State s = max::State::init_state(x, p, p - 1, first);
        const ex::Found want = brute(std::span(x).first(p), true);
        CHECK_EQ(s.max, want.value);
        CHECK_EQ(s.trail, want.age);
        CHECK_EQ(first[0], want.value);
        const min::State m = min::State::init_state(x, p, p - 1, {});
        const ex::Found wmin = brute(std::span(x).first(p), false);
        CHECK_EQ(m.min, wmin.value);
        CHECK_EQ(m.trail, wmin.age);
        // The chunked streaming loop, seeded to search the first window.
        Series out(x.size() - p + 1);
        double e = x[0];
        std::uint64_t tr = p;
        if (p >= 30)
            kernels::window_extremum::stream<ex::Side::Max, ex::Rescan<ex::Side::Max, 8>>(x.data(), out.size(), p,
                                                                                          out.data(), e, tr);
        else
            kernels::window_extremum::stream<ex::Side::Max, ex::Rescan<ex::Side::Max, 4>>(x.data(), out.size(), p,
                                                                                          out.data(), e, tr);
        CHECK(same_bits(out, brute_series(x, p, true)));
    }
    // Only element 0 of the output is written.
    Series x = {1, 9, 2};
    Series out = {-1, -1};
    max::State::init_state(x, 3, 2, out);
    CHECK_EQ(out[0], 9.0);
    CHECK_EQ(out[1], -1.0);
    CHECK_THROWS_AS(max::State::init_state({}, 1, 0, {}), InternalError);
}

// ----------------------------------------------------------------- MAX and MIN

TEST(extrema_max_and_min_worked_examples) {
    const Series a = {1, 5, 2, 4};
    auto r = max::indicator(in1(a), opt(3.0));
    REQUIRE(r);
    CHECK(same_bits(r.value().first[0], Series{5, 5}));
    const auto& st = r.value().second;
    CHECK(st.real == Series({2, 4}));
    CHECK_EQ(st.state.max, 5.0);
    CHECK_EQ(st.state.trail, 2u);
    CHECK_EQ(json::to_json(st), std::string(R"({"real":[2.0,4.0],"state":{"max":5.0,"trail":2},"periods":[3,2]})"));

    auto m = min::indicator(in1(Series{5, 3, 4, 1, 2}), opt(3.0));
    REQUIRE(m);
    CHECK(same_bits(m.value().first[0], Series{3, 1, 1}));
    CHECK_EQ(json::to_json(m.value().second),
             std::string(R"({"real":[1.0,2.0],"state":{"min":1.0,"trail":1},"periods":[3,2]})"));

    // Ties: the newest equal value holds the extreme.
    const auto tie_min = min::indicator(in1(Series{2, 1, 1}), opt(3.0));
    CHECK_EQ(tie_min.value().second.state.trail, 0u);
    const auto tie_max = max::indicator(in1(Series{5, 5, 1}), opt(3.0));
    CHECK_EQ(tie_max.value().second.state.trail, 1u);
    // The maximum leaves the window: 9, 1, 2, 3 with p = 3 gives 9, 3.
    CHECK(same_bits(max::indicator(in1(Series{9, 1, 2, 3}), opt(3.0)).value().first[0], Series{9, 3}));

    // Period 1: the input back, NaN included; empty real and periods (1, 0).
    const Series b = {3, qnan, -2};
    auto one = max::indicator(in1(b), opt(1.0));
    CHECK(same_bits(one.value().first[0], b));
    CHECK_EQ(json::to_json(one.value().second), std::string(R"({"real":[],"state":{"max":-2.0,"trail":0},"periods":[1,0]})"));
}

TEST(extrema_max_and_min_options_and_lengths) {
    const Series x = {4, 2, 8, 6};
    struct Case {
        double period;
        std::size_t n;
        bool ok;
        IndicatorError err;
    };
    const Case cases[] = {
        {3.9, 4, true, {}},                                   // runs as 3
        {4.0, 4, true, {}},                                   // one output
        {5.0, 4, false, IndicatorError::NotEnoughData},
        {0.5, 4, false, IndicatorError::InvalidOptions},
        {0.5, 0, false, IndicatorError::InvalidOptions},      // the period first
        {qnan, 4, false, IndicatorError::InvalidOptions},     // a NaN period is refused
        {1e30, 4, false, IndicatorError::NotEnoughData},      // saturated period
    };
    for (const auto& c : cases) {
        const Series s(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(c.n));
        auto r = max::indicator(in1(s), opt(c.period));
        auto q = min::indicator(in1(s), opt(c.period));
        CHECK_EQ(static_cast<bool>(r), c.ok);
        CHECK_EQ(static_cast<bool>(q), c.ok);
        if (!c.ok) {
            CHECK(r.error() == c.err);
            CHECK(q.error() == c.err);
        } else {
            CHECK_EQ(r.value().first[0].size(), c.n - static_cast<std::size_t>(c.period) + 1);
        }
    }
    CHECK(max::indicator(in1(x), opt(4.0)).value().first[0][0] == 8.0);
    CHECK(max::Options::min_data(opt(3.9)) == 3);
    CHECK(min::Options::min_data(opt(-3.0)) == 0);
    CHECK(min::Options::min_data(opt(qnan)) == 0);
}

template <class Mod>
void split_runs_equal_whole(bool is_max) {
    for (std::uint64_t p : {1u, 2u, 4u, 5u, 13u, 14u, 15u, 29u, 30u, 64u}) {
        const Series x = walk(300, p * 7 + (is_max ? 1 : 2));
        const double po = static_cast<double>(p);
        auto whole = Mod::run(x, po);
        REQUIRE(whole);
        CHECK(same_bits(whole.value().first[0], brute_series(x, p, is_max)));
        for (std::size_t cut : {static_cast<std::size_t>(p), static_cast<std::size_t>(p) + 3, std::size_t{150}}) {
            const Series head(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(cut));
            auto part = Mod::run(head, po);
            REQUIRE(part);
            auto st = part.value().second;
            Series joined(part.value().first[0].begin(), part.value().first[0].end());
            // Continue in two pieces, the second of one value.
            const Series rest1(x.begin() + static_cast<std::ptrdiff_t>(cut), x.end() - 1);
            const Series rest2(x.end() - 1, x.end());
            for (const Series* r : {&rest1, &rest2}) {
                if (r->empty()) continue;
                auto o = st.batch_indicator(in1(*r));
                REQUIRE(o);
                joined.insert(joined.end(), o.value()[0].begin(), o.value()[0].end());
            }
            CHECK(same_bits(joined, whole.value().first[0]));
            CHECK(st.state == whole.value().second.state);
            CHECK(st.real == whole.value().second.real);
        }
    }
}
TEST(extrema_plain_and_stepwise_single_runs_agree) {
    // Values through zero or with a NaN take the step-by-step loop, plain
    // values the sliding one; both give the direct window extremes.
    for (std::uint64_t p : {2u, 5u, 14u, 30u, 200u}) {
        Series x = walk(3000, p + 5);
        Series through_zero = x;
        for (auto& v : through_zero) v -= x[1500];  // hits +0 at least once
        for (const Series* s : {&x, &through_zero}) {
            const auto mx = max::indicator(in1(*s), opt(static_cast<double>(p)));
            const auto mn = min::indicator(in1(*s), opt(static_cast<double>(p)));
            CHECK(same_bits(mx.value().first[0], brute_series(*s, p, true)));
            CHECK(same_bits(mn.value().first[0], brute_series(*s, p, false)));
            const Series tail(s->end() - static_cast<std::ptrdiff_t>(p), s->end());
            const ex::Found fm = brute(tail, true);
            CHECK_EQ(mx.value().second.state.max, fm.value);
            CHECK_EQ(mx.value().second.state.trail, fm.age);
        }
        // A NaN early on: the tile with it falls back; the NaN never becomes
        // the maximum through a comparison and is out of the window later.
        Series with_nan = x;
        with_nan[2] = qnan;
        const auto r = max::indicator(in1(with_nan), opt(static_cast<double>(p)));
        const auto& o = r.value().first[0];
        for (std::size_t i = 3; i < o.size(); ++i)
            CHECK(same_bits(Series{o[i]}, Series{brute(std::span(with_nan).subspan(i, p), true).value}));
    }
}

struct MaxRun {
    static auto run(const Series& x, double p) { return max::indicator(in1(x), opt(p)); }
};
struct MinRun {
    static auto run(const Series& x, double p) { return min::indicator(in1(x), opt(p)); }
};

TEST(extrema_max_and_min_continue_exactly_at_every_rescan_width) {
    split_runs_equal_whole<MaxRun>(true);
    split_runs_equal_whole<MinRun>(false);
}

TEST(extrema_batch_refuses_empty_input_and_broken_states) {
    auto r = max::indicator(in1(Series{1, 5, 2, 4}), opt(3.0));
    auto st = r.value().second;
    const auto before = json::to_json(st);
    auto e = st.batch_indicator(in1(Series{}));
    CHECK(!e && e.error() == IndicatorError::NotEnoughData);
    CHECK_EQ(json::to_json(st), before);
    CHECK(same_bits(st.batch_indicator(in1(Series{3})).value()[0], Series{4}));

    // Restored states a continuation could not use are refused by the reader.
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {R"({"real":[2,4],"state":{"max":5,"trail":3},"periods":[3,2]})", "invalid value: integer `3`, expected trail below 3"},
        {R"({"real":[2],"state":{"max":5,"trail":1},"periods":[3,2]})", "invalid length 1, expected real with 2 elements"},
        {R"({"real":[2,4],"state":{"max":5,"trail":1},"periods":[3,1]})", "invalid value: integer `1`, expected periods[1] equal to 2"},
        {R"({"real":[],"state":{"max":5,"trail":0},"periods":[0,0]})", "invalid value: integer `0`, expected period >= 1"},
    };
    for (const auto& b : bad) {
        auto res = json::from_json<max::IndicatorState>(b.text);
        REQUIRE(res.index() == 1);
        CHECK_EQ(std::get<1>(res), std::string(b.message));
    }
    // The array form reads like the object form.
    auto arr = json::from_json<max::IndicatorState>("[[2.0,4.0],[5.0,2],[3,2]]");
    REQUIRE(arr.index() == 0);
    CHECK_EQ(json::to_json(std::get<0>(arr)), before);
    auto three = json::from_json<max::IndicatorState>(R"({"real":[2,4],"state":[5,2],"periods":[3,2,1]})");
    REQUIRE(three.index() == 1);
    CHECK(std::get<1>(three).find("trailing characters") == 0);
    // A NaN extreme is written as null and does not read back.
    auto nanst = json::from_json<min::IndicatorState>(json::to_json(min::IndicatorState{{}, {qnan, 0}, {1, 0}}));
    CHECK(nanst.index() == 1);
    auto ok = json::from_json<min::IndicatorState>(R"({"real":[],"state":{"min":3,"trail":0},"periods":[1,0]})");
    CHECK(ok.index() == 0);
    auto shortp = json::from_json<min::IndicatorState>(R"({"real":[],"state":{"min":3,"trail":0},"periods":[1]})");
    REQUIRE(shortp.index() == 1);
    CHECK(std::get<1>(shortp).find("invalid length 1, expected a tuple of size 2") == 0);
}

// ----------------------------------------------------------------- VHF

TEST(extrema_vhf_worked_examples) {
    auto r = vhf::indicator(in1(Series{1, 2, 3, 4, 5}), opt(4.0));
    REQUIRE(r);
    CHECK(same_bits(r.value().first[0], Series{0.75}));
    const auto& st = r.value().second;
    CHECK_EQ(st.state.min_state.min, 2.0);
    CHECK_EQ(st.state.min_state.trail, 3u);
    CHECK_EQ(st.state.max_state.max, 5.0);
    CHECK_EQ(st.state.max_state.trail, 0u);
    CHECK_EQ(json::to_json(st),
             std::string(R"({"state":{"min_state":{"min":2.0,"trail":3},"max_state":{"max":5.0,"trail":0},"sum":4.0},"real":[1.0,2.0,3.0,4.0,5.0],"period":4})"));
    // Period 1 and a constant series give zeros.
    const auto unit = vhf::indicator(in1(Series{3, 1, 4, 1, 5}), opt(1.0));
    for (double v : unit.value().first[0]) CHECK_EQ(v, 0.0);
    const auto flat = vhf::indicator(in1(Series(20, 7.0)), opt(5.0));
    CHECK_EQ(flat.value().first[0].size(), 15u);
    for (double v : flat.value().first[0]) CHECK_EQ(v, 0.0);
    // Ties resolve to the newest occurrence.
    const auto tie_min = vhf::indicator(in1(Series{0, 3, 1, 1}), opt(3.0));
    CHECK_EQ(tie_min.value().second.state.min_state.trail, 0u);
    const auto tie_max = vhf::indicator(in1(Series{0, 7, 9, 9, 2}), opt(4.0));
    CHECK_EQ(tie_max.value().second.state.max_state.trail, 1u);
    // Lengths, options.
    CHECK(vhf::indicator(in1(Series(14, 1.0)), opt(14.0)).error() == IndicatorError::NotEnoughData);
    CHECK_EQ(vhf::indicator(in1(Series(15, 1.0)), opt(14.9)).value().first[0].size(), 1u);
    CHECK(vhf::indicator(in1(Series{}), opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(vhf::indicator(in1(Series(5, 1.0)), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(vhf::indicator(in1(Series(5, 1.0)), opt(1e300)).error() == IndicatorError::NotEnoughData);
    CHECK(vhf::Options::min_data(opt(14.7)) == 15);
    CHECK(vhf::Options::min_data(opt(-3.0)) == 1);
    CHECK(vhf::Options::min_data(opt(1e300)) == math::widen(math::u64_max) + 1);
}

TEST(extrema_vhf_matches_direct_sums_and_continues_exactly) {
    for (std::uint64_t p : {1u, 2u, 4u, 5u, 13u, 14u, 24u, 25u, 29u, 30u, 40u}) {
        const Series x = walk(260, p + 99);
        auto whole = vhf::indicator(in1(x), opt(static_cast<double>(p)));
        REQUIRE(whole);
        const Series want = vhf_brute(x, p);
        const auto& got = whole.value().first[0];
        REQUIRE(got.size() == want.size());
        for (std::size_t i = 0; i < got.size(); ++i) CHECK(std::fabs(got[i] - want[i]) <= 1e-9 * std::fabs(want[i]) + 1e-12);
        for (std::size_t cut : {static_cast<std::size_t>(p) + 1, std::size_t{130}}) {
            const Series head(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(cut));
            auto part = vhf::indicator(in1(head), opt(static_cast<double>(p)));
            auto st = part.value().second;
            // Through the saved text, as a restored state would continue.
            auto restored = json::from_json<vhf::IndicatorState>(json::to_json(st));
            REQUIRE(restored.index() == 0);
            st = std::get<0>(restored);
            const Series rest(x.begin() + static_cast<std::ptrdiff_t>(cut), x.end());
            auto o = st.batch_indicator(in1(rest));
            Series joined(part.value().first[0].begin(), part.value().first[0].end());
            joined.insert(joined.end(), o.value()[0].begin(), o.value()[0].end());
            CHECK(same_bits(joined, got));
            CHECK(st.state == whole.value().second.state);
        }
    }
}

TEST(extrema_vhf_state_reader_and_refusals) {
    auto ok = json::from_json<vhf::IndicatorState>(
        R"({"state":{"min_state":[1,0],"max_state":{"max":2,"trail":1},"sum":4},"real":[1,2,3],"period":2})");
    CHECK(ok.index() == 0);
    auto arr = json::from_json<vhf::IndicatorState>(R"([[[1,0],[2,1],4],[1,2,3],2])");
    CHECK(arr.index() == 0);
    // MIN's order in the array form does not read as VHF's.
    CHECK(json::from_json<vhf::IndicatorState>(R"([[1,2,3],[[1,0],[2,1],4],2])").index() == 1);
    auto long_trail = json::from_json<vhf::IndicatorState>(
        R"({"state":{"min_state":[1,2],"max_state":[2,1],"sum":4},"real":[1,2,3],"period":2})");
    REQUIRE(long_trail.index() == 1);
    CHECK_EQ(std::get<1>(long_trail), std::string("invalid value: integer `2`, expected min_state.trail below 2"));
    auto short_real = json::from_json<vhf::IndicatorState>(
        R"({"state":{"min_state":[1,0],"max_state":[2,1],"sum":4},"real":[1,2],"period":2})");
    REQUIRE(short_real.index() == 1);
    CHECK_EQ(std::get<1>(short_real), std::string("invalid length 2, expected real with 3 elements"));
    auto missing = json::from_json<vhf::IndicatorState>("{}");
    CHECK(missing.index() == 1);
}

// ----------------------------------------------------------------- lanes

template <std::size_t N>
void lanes_equal_single_runs(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    // Ragged lengths and periods on both sides of every rescan threshold.
    const std::uint64_t period_pool[] = {1, 2, 4, 5, 13, 14, 15, 16, 24, 25, 29, 30, 31, 47};
    std::array<Series, N> series;
    for (std::size_t k = 0; k < N; ++k) series[k] = walk(60 + rng() % 80, seed * 100 + k);
    std::array<common::Inputs<1>, N> assets;
    for (std::size_t k = 0; k < N; ++k) assets[k] = in1(series[k]);

    for (std::uint64_t p : period_pool) {
        const double po = static_cast<double>(p);
        auto mx = by_asset::max::indicator_by_assets<N>(assets, opt(po));
        auto mn = by_asset::min::indicator_by_assets<N>(assets, opt(po));
        auto vh = by_asset::vhf::indicator_by_assets<N>(assets, opt(po));
        REQUIRE(mx && mn && vh);
        for (std::size_t k = 0; k < N; ++k) {
            auto a = max::indicator(assets[k], opt(po)).value();
            auto b = min::indicator(assets[k], opt(po)).value();
            auto c = vhf::indicator(assets[k], opt(po)).value();
            CHECK(same_bits(mx.value().first[k][0], a.first[0]));
            CHECK(same_bits(mn.value().first[k][0], b.first[0]));
            CHECK(same_bits(vh.value().first[k][0], c.first[0]));
            CHECK_EQ(json::to_json(mx.value().second[k]), json::to_json(a.second));
            CHECK_EQ(json::to_json(mn.value().second[k]), json::to_json(b.second));
            CHECK_EQ(json::to_json(vh.value().second[k]), json::to_json(c.second));
        }
    }

    // One series, a mixed period per lane.
    const Series& x = series[0];
    std::array<double, N> periods;
    for (std::size_t k = 0; k < N; ++k) periods[k] = static_cast<double>(period_pool[rng() % std::size(period_pool)]);
    std::array<std::span<const double>, N> sets;
    for (std::size_t k = 0; k < N; ++k) sets[k] = opt(periods[k]);
    auto mx = by_option::max::indicator_by_options<N>(in1(x), sets);
    auto mn = by_option::min::indicator_by_options<N>(in1(x), sets);
    auto vh = by_option::vhf::indicator_by_options<N>(in1(x), sets);
    REQUIRE(mx && mn && vh);
    for (std::size_t k = 0; k < N; ++k) {
        auto a = max::indicator(in1(x), sets[k]).value();
        auto b = min::indicator(in1(x), sets[k]).value();
        auto c = vhf::indicator(in1(x), sets[k]).value();
        CHECK(same_bits(mx.value().first[k][0], a.first[0]));
        CHECK(same_bits(mn.value().first[k][0], b.first[0]));
        CHECK(same_bits(vh.value().first[k][0], c.first[0]));
        CHECK_EQ(json::to_json(mx.value().second[k]), json::to_json(a.second));
        CHECK_EQ(json::to_json(mn.value().second[k]), json::to_json(b.second));
        CHECK_EQ(json::to_json(vh.value().second[k]), json::to_json(c.second));
    }
}

TEST(extrema_lanes_equal_single_runs_bit_for_bit) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        lanes_equal_single_runs<2>(seed);
        lanes_equal_single_runs<4>(seed);
        lanes_equal_single_runs<8>(seed);
        lanes_equal_single_runs<16>(seed);
    }
}

TEST(extrema_lane_paths_lengths_and_errors) {
    // Periods 5, 3, 3, 10, 5, 5, 3, 3 over 100 values: 96, 98 and 91 outputs.
    const Series x = walk(100, 5);
    const double ps[8] = {5, 3, 3, 10, 5, 5, 3, 3};
    std::array<std::span<const double>, 8> sets;
    for (std::size_t k = 0; k < 8; ++k) sets[k] = opt(ps[k]);
    auto r = by_option::max::indicator_by_options<8>(in1(x), sets);
    REQUIRE(r);
    CHECK_EQ(r.value().first[0][0].size(), 96u);
    CHECK_EQ(r.value().first[1][0].size(), 98u);
    CHECK_EQ(r.value().first[3][0].size(), 91u);
    CHECK_EQ(r.value().second[3].periods[0], 10u);

    // Errors: lengths before periods; NaN periods refused on every path.
    const Series empty;
    const Series fifty = walk(50, 6);
    auto opts2 = [](const double& a, const double& b) { return std::array<std::span<const double>, 2>{opt(a), opt(b)}; };
    const double zero = 0, five = 5, hundred = 100, half = 0.5, three = 3, nan = qnan, four = 4, big = 1e300;
    CHECK(by_option::max::indicator_by_options<2>(in1(fifty), opts2(zero, hundred)).error() == IndicatorError::NotEnoughData);
    CHECK(by_option::min::indicator_by_options<2>(in1(fifty), opts2(half, three)).error() == IndicatorError::InvalidOptions);
    CHECK(by_option::max::indicator_by_options<2>(in1(empty), opts2(half, half)).error() == IndicatorError::InvalidOptions);
    CHECK(by_option::min::indicator_by_options<2>(in1(fifty), opts2(nan, three)).error() == IndicatorError::InvalidOptions);
    CHECK(by_option::vhf::indicator_by_options<2>(in1(fifty), opts2(nan, three)).error() == IndicatorError::InvalidOptions);
    CHECK(by_option::vhf::indicator_by_options<2>(in1(fifty), opts2(big, three)).error() == IndicatorError::NotEnoughData);
    CHECK(by_option::vhf::indicator_by_options<2>(in1(fifty), opts2(half, four)).error() == IndicatorError::InvalidOptions);

    const Series four_values(4, 1.0);
    std::array<common::Inputs<1>, 2> as = {in1(fifty), in1(four_values)};
    CHECK(by_asset::max::indicator_by_assets<2>(as, opt(five)).error() == IndicatorError::NotEnoughData);
    CHECK(by_asset::vhf::indicator_by_assets<2>(as, opt(four)).error() == IndicatorError::NotEnoughData);
    CHECK(by_asset::min::indicator_by_assets<2>(as, opt(half)).error() == IndicatorError::InvalidOptions);
    CHECK(by_asset::min::indicator_by_assets<2>(as, opt(nan)).error() == IndicatorError::InvalidOptions);
    CHECK(by_asset::vhf::indicator_by_assets<2>(as, opt(nan)).error() == IndicatorError::InvalidOptions);
    std::array<common::Inputs<1>, 2> emp = {in1(empty), in1(fifty)};
    CHECK(by_asset::vhf::indicator_by_assets<2>(emp, opt(half)).error() == IndicatorError::NotEnoughData);

    // A series of exactly p (MAX) or p + 1 (VHF) values beside longer ones.
    const Series short_series = {4, 2, 8};
    std::array<common::Inputs<1>, 2> edge = {in1(fifty), in1(short_series)};
    const double p3 = 3, p2 = 2;
    auto e1 = by_asset::max::indicator_by_assets<2>(edge, opt(p3));
    REQUIRE(e1);
    CHECK(same_bits(e1.value().first[1][0], Series{8}));
    auto e2 = by_asset::vhf::indicator_by_assets<2>(edge, opt(p2));
    REQUIRE(e2);
    const auto single = vhf::indicator(in1(short_series), opt(p2));
    CHECK(same_bits(e2.value().first[1][0], single.value().first[0]));
}

TEST(extrema_lane_kernel_nan_rules) {
    // MAX lanes, p = 3, seeded with the first value and trail p - 1.
    // A NaN arriving without a search is not taken; taken by a search, it
    // stays for p steps in all.
    const Series x = {1, 2, 3, qnan, 1, 1, 1, 1};
    std::array<common::Inputs<1>, 2> as = {in1(x), in1(x)};
    const double p3 = 3;
    auto r = by_asset::max::indicator_by_assets<2>(as, opt(p3));
    REQUIRE(r);
    const auto& o = r.value().first[0][0];
    CHECK_EQ(o[0], 3.0);
    CHECK_EQ(o[1], 3.0);  // NaN arrives, 3 is one step old
    CHECK_EQ(o[2], 3.0);  // 3 is two steps old
    // Step 3 is due: a scalar search from x = 1 back skips the NaN and finds 1.
    CHECK_EQ(o[3], 1.0);
    const Series y = {1, 2, 3, 2, 1, qnan, 1, 1, 1};
    auto s = by_asset::min::indicator_by_assets<2>(std::array<common::Inputs<1>, 2>{in1(y), in1(y)}, opt(p3));
    const auto& m = s.value().first[0][0];
    // Window 2, 1, NaN: the minimum 1 is one old; then 1, NaN, 1: new 1 takes over.
    CHECK_EQ(m[3], 1.0);
    CHECK_EQ(m[4], 1.0);
}

// ------------------------------------------------------------- candidates

namespace extrema_test {

// Values drawn from a few levels, zeros of both signs, NaN and infinities:
// ties, values the plain candidates refuse, and every comparison rule.
Series mixed(std::size_t n, std::uint64_t seed, bool plain_only) {
    const double inf = std::numeric_limits<double>::infinity();
    const double pool[] = {1, 2, 3, -2, 0.5, 0.0, -0.0, qnan, inf, -inf};
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> pick(0, plain_only ? 4 : 9);
    Series x(n);
    for (auto& v : x) v = pool[pick(rng)];
    return x;
}

bool same_value(double a, double b) { return check::same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// The scan of oldest first, taking only a strictly better value, from the
// infinity of the other sign: the oldest of equal values, NaN passed over.
template <ex::Side S>
double ordered_scan(std::span<const double> w) {
    const double inf = std::numeric_limits<double>::infinity();
    double e = S == ex::Side::Max ? -inf : inf;
    for (const double v : w)
        if (S == ex::Side::Max ? v > e : v < e) e = v;
    return e;
}

template <ex::Side S>
void candidates_follow(const Series& x, std::uint64_t len) {
    ex::Candidates<S> plain;
    ex::Candidates<S, ex::Hold::Ordered> ordered;
    plain.rebuild({}, len);
    ordered.rebuild({}, len);
    for (std::size_t i = 0; i < x.size(); ++i) {
        plain.push(x[i]);
        ordered.push(x[i]);
        const std::size_t from = i + 1 >= len ? i + 1 - static_cast<std::size_t>(len) : 0;
        const std::span<const double> w(x.data() + from, i + 1 - from);
        // Plain: an answer exactly where the window holds only plain values,
        // the search's extreme at its age.
        bool clean = true;
        for (const double v : w) clean = clean && ex::is_plain(v);
        const auto p = plain.extreme();
        CHECK_EQ(p.has_value(), clean);
        if (p && clean) {
            const ex::Found want = kernels::window_extremum::rescan<S, 1>(w);
            CHECK_BITS(p->value, want.value);
            CHECK_EQ(p->age, want.age);
        }
        // Ordered: the oldest-first scan's value wherever a value is not NaN.
        bool any = false;
        for (const double v : w) any = any || v == v;
        const auto o = ordered.extreme();
        CHECK_EQ(o.has_value(), any);
        if (o && any && !same_value(o->value, ordered_scan<S>(w)))
            check::fail(__FILE__, __LINE__, "ordered candidates at " + std::to_string(i));
        // Rebuilt from the window, they answer as the followed ones.
        if (i % 17 == 0) {
            ex::Candidates<S> again;
            again.rebuild(w, len);
            const auto a = again.extreme();
            CHECK_EQ(a.has_value(), p.has_value());
            if (a && p) {
                CHECK_BITS(a->value, p->value);
                CHECK_EQ(a->age, p->age);
            }
        }
    }
}

}  // namespace extrema_test

TEST(extrema_candidates_follow_their_window) {
    for (std::uint64_t len : {1u, 2u, 3u, 7u, 16u, 40u}) {
        for (bool plain_only : {true, false}) {
            const Series x = mixed(600, len * 31 + plain_only, plain_only);
            candidates_follow<ex::Side::Max>(x, len);
            candidates_follow<ex::Side::Min>(x, len);
            const Series w = walk(600, len);
            candidates_follow<ex::Side::Max>(w, len);
            candidates_follow<ex::Side::Min>(w, len);
        }
    }
}

namespace extrema_test {

// Bar by bar from a state after `cut` values, against the step loop that
// always searches, over the state's window and the rest as one run.
template <class Kind, class Mod>
void one_bar_continuation_equals_searching_loop(const Series& x, std::uint64_t p, std::size_t cut) {
    namespace we = kernels::window_extremum;
    const Series head(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(cut));
    auto part = Mod::run(head, static_cast<double>(p));
    REQUIRE(part);
    auto st = part.value().second;
    const auto kept = st.real.values();
    Series joined(kept.begin(), kept.end());
    joined.insert(joined.end(), x.begin() + static_cast<std::ptrdiff_t>(cut), x.end());
    const std::size_t steps = x.size() - cut;
    Series want(steps), got;
    double e = st.state.value();
    std::uint64_t trail = st.state.trail;
    we::stream_width<Kind::side>(Kind::scalar_continuation ? 1 : we::width_for(p), joined.data(), steps, p,
                                 want.data(), e, trail);
    for (std::size_t i = cut; i < x.size(); ++i) got.push_back(st.batch_indicator(in1(Series{x[i]})).value()[0][0]);
    CHECK(same_bits(got, want));
    CHECK(same_bits(Series{st.state.value()}, Series{e}));
    CHECK_EQ(st.state.trail, trail);
}

}  // namespace extrema_test

TEST(extrema_one_bar_continuations_with_nan_and_zeros_equal_the_searching_loop) {
    // Windows from candidates_from on continue on their candidates, which
    // answer first, the search deciding where they do not (NaN or a zero in
    // the window); shorter ones search. Either way the same outputs and
    // states as the loop that always searches.
    const double marks[] = {qnan, 0.0, -0.0};
    const std::uint64_t from = kernels::window_extremum::candidates_from;
    for (std::uint64_t p : {std::uint64_t{1}, std::uint64_t{14}, std::uint64_t{70}, from, from + 77}) {
        // Marks a window's length apart and closer, so that windows with
        // and without them alternate.
        Series x = walk(3 * p + 400, p + 3);
        for (std::size_t i = 60; i < x.size(); i += 37 + (i / 400) * p) x[i] = marks[(i / 37) % 3];
        for (std::size_t cut : {static_cast<std::size_t>(p) + 5, static_cast<std::size_t>(p) + 100}) {
            one_bar_continuation_equals_searching_loop<max::Kind, MaxRun>(x, p, cut);
            one_bar_continuation_equals_searching_loop<min::Kind, MinRun>(x, p, cut);
        }
    }
}
