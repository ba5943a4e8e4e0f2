// RSI, CMO and the efficiency ratio: what Python cannot reach. The RSI step
// against the averages written out as fma(up, h, max(d, 0) * l) over hostile
// values, the 16-lane seed and state against the scalar ones, the lane pair
// kernels at odd and even lengths, and the checks of restored states.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "core/internal_error.hpp"
#include "indicators/cmo/cmo.hpp"
#include "indicators/cmo/cmo_lanes.hpp"
#include "indicators/ef/ef.hpp"
#include "indicators/ef/ef_lanes.hpp"
#include "indicators/rsi/rsi.hpp"
#include "indicators/rsi/rsi_lanes.hpp"
#include "json/json.hpp"
#include "kernels/packs.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using check::Series;

namespace updown_test {

// These tests check the RSI, CMO and efficiency-ratio code bit for bit, in four ways. The scalar
// step is checked against a written-out model. The 16-lane seeds and native-width packs are
// checked against the scalar seeds and steps. The two-lane chain kernels driven by run_chains are
// checked against the one-lane advance or run_one. The by-asset indicators are checked against
// single runs, and JSON reading is checked to reject bad restored states with exact messages.
// Every random input comes from hostile, seeded per test, so a failure reproduces from its seed
// alone.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Values that exercise every branch of the moves: signed zeros, NaN,
// infinities, repeats, steps too small for d * l to stay normal, and a walk.
Series hostile(std::size_t n, std::uint64_t seed) {
    // The engine is seeded from the argument, so each seed gives the same series on every run.
    // Pick draws 12 cases and 7 to 11 all fall to the walk, so about five values in twelve advance
    // it.
    std::mt19937_64 g(seed);
    std::uniform_int_distribution<int> pick(0, 11);
    std::normal_distribution<double> step(0.0, 1.0);
    const double tiny = std::numeric_limits<double>::denorm_min();
    Series x(n);
    double v = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        switch (pick(g)) {
            case 0: x[i] = 0.0; break;
            case 1: x[i] = -0.0; break;
            // NaN lands only on indices divisible by 7; elsewhere this case repeats the walk value
            // without stepping it.
            case 2: x[i] = i % 7 == 0 ? qnan : v; break;
            // Infinities land only on multiples of 13, +inf on odd indices and -inf on even ones,
            // so index 0 gets -inf.
            case 3: x[i] = i % 13 == 0 ? (i % 2 ? inf : -inf) : v; break;
            case 4: x[i] = i ? x[i - 1] : v; break;
            // Near 100 adding denorm_min rounds back to the same value, so the subnormal
            // difference only appears after a zero from cases 0 or 1.
            case 5: x[i] = i ? x[i - 1] + tiny : tiny; break;
            case 6: x[i] = i ? x[i - 1] - tiny : -tiny; break;
            default: v += step(g); x[i] = v; break;
        }
    }
    return x;
}

// The averages exactly as the computation is written.
struct Written {
    // Starts from a seeded State's sums and last value and then carries them itself, so it never
    // calls into rsi.
    double up, down, prev;
    double next(double x, double h, double l) {
        const double d = x - prev;
        // max_num(d, 0.0) keeps +0.0 for a NaN difference, as the pack lane check in the CMO test
        // shows, so a NaN input adds nothing instead of poisoning the sum.
        up = std::fma(up, h, kernels::lane_packs::max_num(d, 0.0) * l);
        down = std::fma(down, h, kernels::lane_packs::max_num(-d, 0.0) * l);
        prev = x;
        // With both sums zero this is 0/0 and gives NaN, which CHECK_BITS then compares as a bit
        // pattern.
        return 100.0 * (up / (up + down));
    }
};

TEST(rsi_step_gives_the_written_bits_on_hostile_values) {
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        const Series x = hostile(300, seed);
        for (const std::uint64_t p : {1u, 2u, 3u, 14u, 97u}) {
            const auto [h, l] = rsi::multipliers_for(p);
            // init_state uses the first p + 1 values, so the steps below start at index p + 1; for
            // p = 97 over 300 values that is 202 steps.
            rsi::State s = rsi::State::init_state(x, p);
            Written w{s.up_sum, s.down_sum, s.prev_real};
            for (std::size_t i = p + 1; i < x.size(); ++i) {
                // rsi::step updates its first three arguments in place, so it gets copies and the
                // State is rebuilt from them afterwards.
                double up = s.up_sum, down = s.down_sum, prev = s.prev_real;
                const double got = rsi::step(up, down, prev, x[i], h, l);
                s = rsi::State{up, down, prev};
                CHECK_BITS(got, w.next(x[i], h, l));
                CHECK_BITS(s.up_sum, w.up);
                CHECK_BITS(s.down_sum, w.down);
            }
        }
    }
}

TEST(rsi_indicator_worked_values) {
    const Series x{1.0, 2.0, 4.0, 3.0, 5.0};
    const double two = 2.0;
    auto r = rsi::indicator(check::in1(x), check::opt(two));
    REQUIRE(r.ok());
    const auto& [outs, st] = r.value();
    // Seed: up (1 + 2) / 2, down 0; one step over 3 (d = -1) and one over 5.
    CHECK(check::same_bits_all(outs[0], std::vector<double>{100.0 * (0.75 / 1.25), 100.0 * (1.375 / 1.625)}));
    // With p = 2 both multipliers are 0.5. Over 3 (d = -1): up = 1.5 * 0.5 = 0.75 and down = 0.5.
    // Over 5 (d = 2): up = 0.75 * 0.5 + 1 = 1.375 and down = 0.25, which are the sums saved here.
    CHECK_EQ(json::to_json(st), std::string(R"({"state":{"up_sum":1.375,"down_sum":0.25,"prev_real":5.0},"multipliers":[0.5,0.5]})"));
    const double nan_period = qnan, half = 0.5;
    // Bad options come back as an error value, not an exception, whether the period is NaN or
    // fractional over an empty series.
    CHECK(rsi::indicator(check::in1(x), check::opt(nan_period)).error() == IndicatorError::InvalidOptions);
    CHECK(rsi::indicator(check::in1(Series{}), check::opt(half)).error() == IndicatorError::InvalidOptions);
}

TEST(rsi_sixteen_seeds_and_packed_step_match_the_scalar_ones) {
    std::array<Series, 16> xs;
    std::array<common::Slice, 16> sl;
    for (std::size_t k = 0; k < 16; ++k) {
        xs[k] = hostile(40 + k, 100 + k);
        sl[k] = xs[k];
    }
    // The slices run from 40 to 55 values, so p = 39 needs p + 1 = 40 and exactly fits the
    // shortest lane.
    for (const std::uint64_t p : {1u, 5u, 39u}) {
        const auto seeds = rsi::seeds<16>(sl, p);
        std::array<rsi::State, 16> scalar;
        for (std::size_t k = 0; k < 16; ++k) {
            scalar[k] = rsi::State::init_state(xs[k], p);
            CHECK_BITS(seeds[k].up_sum, scalar[k].up_sum);
            CHECK_BITS(seeds[k].down_sum, scalar[k].down_sum);
            CHECK_BITS(seeds[k].prev_real, scalar[k].prev_real);
        }
        // One step of the seeds as packs of the target's width: each lane is
        // the scalar step.
        constexpr std::size_t V = kernels::lane_packs::native_width;
        namespace lp = kernels::lane_packs;
        const auto [h, l] = rsi::multipliers_for(p);
        for (std::size_t k0 = 0; k0 < 16; k0 += V) {
            // Builds a pack whose lane j holds f(k0 + j), the block of V consecutive lanes
            // starting at k0.
            const auto at = [&](auto f) { return lp::make_pack<V>([&](std::size_t j) { return f(k0 + j); }); };
            lp::Pack<V> up = at([&](std::size_t k) { return scalar[k].up_sum; });
            lp::Pack<V> down = at([&](std::size_t k) { return scalar[k].down_sum; });
            lp::Pack<V> prev = at([&](std::size_t k) { return scalar[k].prev_real; });
            const lp::Pack<V> x = at([&](std::size_t k) { return xs[k].back(); });
            const lp::Pack<V> out = rsi::step(up, down, prev, x, lp::broadcast<V>(h), lp::broadcast<V>(l));
            for (std::size_t j = 0; j < V; ++j) {
                // A copy, so the scalar step's in-place updates land in s and leave scalar
                // untouched for the other lanes.
                rsi::State s = scalar[k0 + j];
                const double want = rsi::step(s.up_sum, s.down_sum, s.prev_real, xs[k0 + j].back(), h, l);
                CHECK_BITS(lp::lane<V>(out, j), want);
                CHECK_BITS(lp::lane<V>(up, j), s.up_sum);
                CHECK_BITS(lp::lane<V>(down, j), s.down_sum);
                CHECK_BITS(lp::lane<V>(prev, j), s.prev_real);
            }
        }
    }
    const Series short_x{1.0, 2.0};
    sl[3] = short_x;
    // Two values cannot seed period 2, which needs three. One short slice among the 16 is enough
    // to make the whole seed throw InternalError, not return an error value.
    CHECK_THROWS_AS(rsi::seeds<16>(sl, 2), InternalError);
    CHECK_THROWS_AS(rsi::State::init_state(short_x, 2), InternalError);
}

TEST(rsi_chain_kernel_matches_the_scalar_run_at_every_length) {
    // Lengths 0 to 8 cover the empty run and both odd and even counts for the two-lane kernel.
    for (std::size_t n = 0; n < 9; ++n) {
        const Series a = hostile(n, 7), b = hostile(n, 8);
        // Lane b starts with zero sums and a -0.0 previous value, so its early outputs can be 0/0.
        const rsi::State sa{0.5, 0.25, 1.0}, sb{0.0, 0.0, -0.0};
        const double h = 0.75, l = 0.25;
        // Two series.
        Series oa(n), ob(n), wa(n), wb(n);
        rsi::State pa = sa, pb = sb;
        rsi::RsiKernel<2> k;
        // The kernel writes its final state back into pa and pb, which is why they are compared
        // with the advance results after the run.
        k.set_lane(0, pa, a.data(), oa.data(), h, l);
        k.set_lane(1, pb, b.data(), ob.data(), h, l);
        kernels::lane_packs::run_chains<2, 2>(k, n);
        rsi::State ra = sa, rb = sb;
        rsi::advance(a.data(), wa.data(), n, h, l, ra);
        rsi::advance(b.data(), wb.data(), n, h, l, rb);
        CHECK(check::same_bits_all(oa, wa) && check::same_bits_all(ob, wb));
        CHECK_BITS(pa.up_sum, ra.up_sum);
        CHECK_BITS(pb.down_sum, rb.down_sum);
        CHECK_BITS(pb.prev_real, rb.prev_real);
        // One series, two weight pairs.
        const double h2 = 0.0, l2 = 1.0;
        rsi::State qa = sa, qb{sb.up_sum, sb.down_sum, sa.prev_real};
        rsi::State ua = qa, ub = qb;
        // The same kernel object is rebound lane by lane and reused for a second run.
        k.set_lane(0, qa, a.data(), oa.data(), h, l);
        k.set_lane(1, qb, a.data(), ob.data(), h2, l2);
        kernels::lane_packs::run_chains<2, 2>(k, n);
        rsi::advance(a.data(), wa.data(), n, h, l, ua);
        rsi::advance(a.data(), wb.data(), n, h2, l2, ub);
        CHECK(check::same_bits_all(oa, wa) && check::same_bits_all(ob, wb));
        CHECK_BITS(qb.up_sum, ub.up_sum);
    }
}

TEST(rsi_lanes_equal_single_runs_with_ragged_lengths) {
    std::array<Series, 16> xs;
    std::array<common::Inputs<1>, 16> in;
    for (std::size_t k = 0; k < 16; ++k) {
        // Lengths are 15 + (k * 7) % 23, from 15 to 37, so with period 14 the shortest lane has
        // one value past the seed.
        xs[k] = hostile(15 + (k * 7) % 23, 300 + k);
        in[k] = check::in1(xs[k]);
    }
    const double p = 14.0;
    auto lanes = by_asset::rsi::indicator_by_assets<16>(in, check::opt(p));
    REQUIRE(lanes.ok());
    for (std::size_t k = 0; k < 16; ++k) {
        auto one = rsi::indicator(in[k], check::opt(p));
        REQUIRE(one.ok());
        CHECK(check::same_bits_all(lanes.value().first[k][0], one.value().first[0]));
        CHECK_EQ(json::to_json(lanes.value().second[k]), json::to_json(one.value().second));
    }
}

TEST(rsi_restored_states_are_checked) {
    auto read = [](const char* text) { return json::from_json<rsi::IndicatorState>(text); };
    // Index 0 of the result holds the state and index 1 the error message. h = 0 with l = 1 is
    // accepted.
    CHECK(read(R"({"state":{"up_sum":0.0,"down_sum":0.0,"prev_real":-3.0},"multipliers":[0.0,1.0]})").index() == 0);
    // -0.0 compares equal to 0.0 but is still rejected, so the range check on h sees the sign bit.
    const auto bad_h = read(R"({"state":{"up_sum":0.0,"down_sum":0.0,"prev_real":1.0},"multipliers":[-0.0,1.0]})");
    REQUIRE(bad_h.index() == 1);
    CHECK_EQ(std::get<1>(bad_h),
             std::string("invalid value: floating point `-0.0`, expected multipliers[0] in [0.0, 1.0)"));
    const auto frozen = read(R"({"state":{"up_sum":0.0,"down_sum":0.0,"prev_real":1.0},"multipliers":[1.0,0.0]})");
    REQUIRE(frozen.index() == 1);
    CHECK_EQ(std::get<1>(frozen), std::string("invalid value: floating point `1.0`, expected multipliers[0] in [0.0, 1.0)"));
    const auto bad_l = read(R"({"state":{"up_sum":0.0,"down_sum":0.0,"prev_real":1.0},"multipliers":[0.5,1.5]})");
    REQUIRE(bad_l.index() == 1);
    CHECK_EQ(std::get<1>(bad_l), std::string("invalid value: floating point `1.5`, expected multipliers[1] equal to 0.5"));
    // The array form [[up, down, prev], [h, l]] is read too, and a negative down_sum is rejected.
    const auto bad_down = read(R"([[1.0,-2.5,1.0],[0.5,0.5]])");
    REQUIRE(bad_down.index() == 1);
    CHECK_EQ(std::get<1>(bad_down), std::string("invalid value: floating point `-2.5`, expected down_sum >= 0"));
}

TEST(cmo_parts_are_max_num_of_each_sign) {
    for (const double d : {1.5, -2.0, 0.0, -0.0, qnan, inf, -inf, 5e-324}) {
        CHECK_BITS(cmo::part(d), kernels::lane_packs::max_num(d, 0.0));
        CHECK_BITS(cmo::part(-d), kernels::lane_packs::max_num(-d, 0.0));
        // The same lane by lane on packs, with the other lane a NaN.
        const kernels::lane_packs::Pack<2> q = cmo::part(kernels::lane_packs::Pack<2>{qnan, d});
        CHECK_BITS(q[0], 0.0);
        CHECK_BITS(q[1], kernels::lane_packs::max_num(d, 0.0));
    }
}

TEST(cmo_sixteen_lane_seed_and_chain_kernel_match_the_scalar_step) {
    std::array<Series, 16> xs;
    std::array<common::Slice, 16> sl;
    for (std::size_t k = 0; k < 16; ++k) {
        // Lengths run from 60 to 75 values, so every period tried here fits each lane.
        xs[k] = hostile(60 + k, 500 + k);
        sl[k] = xs[k];
    }
    for (const std::uint64_t p : {1u, 4u, 30u}) {
        const auto st = cmo::seeds<16>(sl, p);
        for (std::size_t k = 0; k < 16; ++k) {
            const auto one = cmo::State::init_state(xs[k], p);
            CHECK_BITS(st[k].up_sum, one.up_sum);
            CHECK_BITS(st[k].down_sum, one.down_sum);
        }
        // Pairs of lanes with different periods over every length up to 9.
        for (std::size_t n = 0; n < 10; ++n) {
            // The second lane uses period p + 2, so the two lanes of one kernel walk windows of
            // different widths.
            const std::uint64_t p1 = p + 2;
            cmo::State a = cmo::State::init_state(xs[0], p), b = cmo::State::init_state(xs[1], p1);
            Series qa(n), qb(n), wa(n), wb(n);
            cmo::State la = a, lb = b;
            cmo::CmoKernel<2> k;
            k.set_lane(0, la, xs[0].data(), p, qa.data());
            k.set_lane(1, lb, xs[1].data(), p1, qb.data());
            kernels::lane_packs::run_chains<2, 2>(k, n);
            cmo::advance(xs[0].data(), wa.data(), n, p, a);
            cmo::advance(xs[1].data(), wb.data(), n, p1, b);
            CHECK(check::same_bits_all(qa, wa) && check::same_bits_all(qb, wb));
            CHECK_BITS(la.up_sum, a.up_sum);
            CHECK_BITS(lb.down_sum, b.down_sum);
        }
    }
    // Lane 0 has only 60 values, too few to seed period 60, so both the seed and create throw
    // InternalError.
    CHECK_THROWS_AS(cmo::seeds<16>(sl, 60), InternalError);
    CHECK_THROWS_AS(cmo::IndicatorState::create(xs[0], 60, cmo::State{}), InternalError);
}

TEST(cmo_restored_window_must_match_the_period) {
    auto st = json::from_json<cmo::IndicatorState>(R"({"real":[1.0,2.0,3.0],"state":[0.0,0.0],"period":2})");
    REQUIRE(st.index() == 0);
    auto& s = std::get<0>(st);
    // After the pop, a period-2 state holds two saved values instead of three, and the batch call
    // rejects it.
    s.real.pop_back();  // as a hand-written text could have it
    const Series x{4.0};
    CHECK(s.batch_indicator(check::in1(x)).error() == IndicatorError::InvalidIndicatorState);
    // The failed call leaves the saved window as it was.
    CHECK_EQ(s.real.size(), std::size_t{2});
    s.period = 0;
    CHECK(s.batch_indicator(check::in1(x)).error() == IndicatorError::InvalidIndicatorState);
    // A period at the top of the uint64 range is rejected while reading, with the length message,
    // before any batch runs.
    const auto huge = json::from_json<cmo::IndicatorState>(
        R"({"real":[1.0],"state":[0.0,0.0],"period":18446744073709551615})");
    REQUIRE(huge.index() == 1);
    CHECK_EQ(std::get<1>(huge), std::string("invalid length 1, expected real with 18446744073709551615 elements"));
}

TEST(ef_seed_and_steps) {
    const Series x{1.0, 3.0, 2.0, 5.0, 4.0};
    Series out(1);
    // Period 2 over 1, 3, 2: the net change is |2 - 1| = 1 and the path is |3 - 1| + |2 - 3| = 3.
    // So the returned sum is 3.0 and out[0] is 1/3.
    CHECK_BITS(ef::init(x, 2, out), 3.0);
    CHECK_BITS(out[0], 1.0 / 3.0);
    Series empty_out;
    CHECK_THROWS_AS(ef::init(x, 2, empty_out), InternalError);
    // Five values are one too few for period 5, and period 0 is refused too, both as
    // InternalError.
    CHECK_THROWS_AS(ef::init(x, 5, out), InternalError);
    CHECK_THROWS_AS(ef::init(x, 0, out), InternalError);
    CHECK_THROWS_AS(ef::IndicatorState::create(x, 5, 0.0), InternalError);
    // A sum that cancels to exactly zero gives +0.0, a NaN sum NaN.
    CHECK_BITS(ef::ratio(-2.0, 0.0), 0.0);
    CHECK_BITS(ef::ratio(-2.0, -0.0), 0.0);
    CHECK(std::isnan(ef::ratio(1.0, qnan)));
}

TEST(ef_chain_kernel_is_the_one_lane_order_in_every_lane) {
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        const Series a = hostile(80, 900 + seed), b = hostile(80, 950 + seed);
        for (std::size_t n = 0; n < 12; ++n) {
            const std::size_t pa = 3, pb = 7;
            Series qa(n), qb(n), wa(n), wb(n);
            // The starting sums are arbitrary; each lane must carry its own through the run and
            // write it back into s.
            double s[2] = {0.25, 8.0};
            ef::lane::SumKernel<2> k;
            k.set_lane(0, s[0], a.data(), pa, qa.data());
            k.set_lane(1, s[1], b.data(), pb, qb.data());
            kernels::lane_packs::run_chains<2, 2>(k, n);
            // run_one takes a leading pointer p values ahead of the trailing one, the same pair
            // the kernel walks for each lane.
            const double sa = ef::lane::run_one(a.data() + pa, a.data(), wa.data(), n, 0.25);
            const double sb = ef::lane::run_one(b.data() + pb, b.data(), wb.data(), n, 8.0);
            CHECK(check::same_bits_all(qa, wa) && check::same_bits_all(qb, wb));
            CHECK_BITS(s[0], sa);
            CHECK_BITS(s[1], sb);
        }
    }
}

TEST(ef_and_cmo_lanes_equal_single_runs_where_they_promise_it) {
    std::array<Series, 8> xs;
    std::array<common::Inputs<1>, 8> in;
    for (std::size_t k = 0; k < 8; ++k) {
        xs[k].resize(20 + 3 * k);
        // Values are integers 0 to 10, so every difference and running sum is exact in double and
        // a change of summation order cannot change a bit.
        for (std::size_t i = 0; i < xs[k].size(); ++i) xs[k][i] = double((i * 7 + k * 3) % 11);
        in[k] = check::in1(xs[k]);
    }
    const double p = 4.0;
    auto c = by_asset::cmo::indicator_by_assets<8>(in, check::opt(p));
    auto e = by_asset::ef::indicator_by_assets<8>(in, check::opt(p));
    REQUIRE(c.ok() && e.ok());
    for (std::size_t k = 0; k < 8; ++k) {
        auto c1 = cmo::indicator(in[k], check::opt(p));
        auto e1 = ef::indicator(in[k], check::opt(p));
        REQUIRE(c1.ok() && e1.ok());
        CHECK(check::same_bits_all(c.value().first[k][0], c1.value().first[0]));
        // CMO lanes are compared on their saved state as well as their output, in JSON form.
        CHECK_EQ(json::to_json(c.value().second[k]), json::to_json(c1.value().second));
        // Small integers: every change and sum is exact, so both orders agree.
        CHECK(check::same_bits_all(e.value().first[k][0], e1.value().first[0]));
        CHECK_EQ(json::to_json(e.value().second[k]), json::to_json(e1.value().second));
    }
}

}  // namespace updown_test
