// Multi-series and multi-option runs of EMA, Wilder's smoothing and WMA:
// worked examples, the order of the length and option tests, and lanes that
// equal single-series runs bit for bit at every lane count, with ragged
// lengths, mixed periods and non-finite values.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_lanes.hpp"
#include "indicators/wilders/wilders_lanes.hpp"
#include "indicators/wma/wma_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "indicators/wma/wma.hpp"
#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "kernels/smoothings.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;
using Series = std::vector<double>;

namespace mavg_lanes_test {

// Quiet NaN and infinity are used both as input values, to check that non-finite data stays in its
// own lane, and as periods, to check which error the option tests report.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using check::opt;

// Gives every comparison below one name, whether it compares outputs or the literal series of a
// worked example.
template <class A, class B>
bool same_bits(const A& a, const B& b) {
    return check::same_bits_all(a, b);
}

// Series k of a family: values of different magnitudes so that rounding
// happens, a different shape per k.
Series wavy(std::size_t n, std::size_t k) {
    // A sine of amplitude 20 around 50, plus a small term cycling through 13 steps, plus k * 1000,
    // so lanes differ in magnitude and rounding differs between them. For example, k = 0 and i = 0
    // gives exactly 50, while k = 1 and i = 0 gives 1050 + 20·sin(1) + 0.001.
    Series x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 50.0 + 20.0 * std::sin(0.31 * double(i) + double(k)) + 1e-3 * double((i * 7 + k) % 13) +
               double(k) * 1e3;
    return x;
}

// Ragged lengths: the same family, lengths from the minimum upwards.
std::vector<Series> family(std::size_t count, std::size_t min_len) {
    std::vector<Series> f;
    // Lengths are min_len + (k * 37) % 53, so they lie between min_len and min_len + 52. For
    // example, with min_len 46 the first three series have lengths 46, 83 and 67. The shortest
    // series is always lane 0, of exactly min_len values.
    for (std::size_t k = 0; k < count; ++k) f.push_back(wavy(min_len + (k * 37) % 53, k));
    return f;
}

template <std::size_t N>
std::array<common::Inputs<1>, N> as_assets(const std::vector<Series>& f) {
    // Requires at least N series in f, since there is no bounds check on f[k].
    std::array<common::Inputs<1>, N> a{};
    for (std::size_t k = 0; k < N; ++k) a[k] = {Slice(f[k])};
    return a;
}

template <std::size_t N>
std::array<std::span<const double>, N> as_sets(const std::vector<double>& periods) {
    std::array<std::span<const double>, N> s{};
    // Each option set is a one-element std::span pointing into periods. The vector must therefore
    // outlive the returned array and hold at least N entries.
    for (std::size_t k = 0; k < N; ++k) s[k] = std::span<const double>(&periods[k], 1);
    return s;
}

// Every lane of a multi-series run equals the single-series run of its
// series: all outputs and the final state, bit for bit (compared through the
// state's JSON, whose numbers round-trip exactly).
template <std::size_t N, class Single, class Lanes>
void lanes_match_singles(const std::vector<Series>& f, double period, Single single, Lanes lanes,
                         common::OptionalOutputs sel = {}) {
    // One multi-series call covers all lanes. It is then compared with N single-series calls that
    // use the same period and output selection, so any difference between the two paths shows up
    // lane by lane.
    auto r = lanes(as_assets<N>(f), opt(period), sel);
    REQUIRE(r.ok());
    auto& [outs, states] = r.value();
    REQUIRE(outs.size() == N && states.size() == N);
    for (std::size_t k = 0; k < N; ++k) {
        auto s = single(common::Inputs<1>{Slice(f[k])}, opt(period), sel);
        REQUIRE(s.ok());
        // Output counts and lengths are checked before the element loop, so a lane with a wrong
        // length fails here instead of being compared partway.
        REQUIRE(outs[k].size() == s.value().first.size());
        for (std::size_t o = 0; o < outs[k].size(); ++o) CHECK(same_bits(outs[k][o], s.value().first[o]));
        // Comparing the JSON strings checks every field of the state, including multipliers and
        // buffered values, without having to know each state type's members.
        CHECK_EQ(json::to_json(states[k]), json::to_json(s.value().second));
    }
}

template <std::size_t N, class Single, class Lanes>
void option_lanes_match_singles(const Series& x, const std::vector<double>& periods, Single single, Lanes lanes,
                                common::OptionalOutputs sel = {}) {
    // Here there is one input shared by all lanes. Lane k runs option set k, and its single-series
    // counterpart is run with periods[k].
    auto r = lanes(common::Inputs<1>{Slice(x)}, as_sets<N>(periods), sel);
    REQUIRE(r.ok());
    auto& [outs, states] = r.value();
    REQUIRE(outs.size() == N && states.size() == N);
    for (std::size_t k = 0; k < N; ++k) {
        auto s = single(common::Inputs<1>{Slice(x)}, opt(periods[k]), sel);
        REQUIRE(s.ok());
        REQUIRE(outs[k].size() == s.value().first.size());
        for (std::size_t o = 0; o < outs[k].size(); ++o) CHECK(same_bits(outs[k][o], s.value().first[o]));
        CHECK_EQ(json::to_json(states[k]), json::to_json(s.value().second));
    }
}

// Mixed periods for N option sets, with repeats and a period of 1.
std::vector<double> mixed_periods(std::size_t n) {
    // The table holds 16 entries, so n must be at most 16. The fractional values 14.9, 2.5 and 1.5
    // exercise truncation, since elsewhere 2.9 behaves as period 2. Repeats of 3.0 and a period of
    // 1.0 are also included.
    const double base[] = {3.0, 1.0, 14.9, 7.0, 30.0, 3.0, 2.5, 21.0, 5.0, 9.0, 12.0, 1.5, 40.0, 4.0, 6.0, 8.0};
    return std::vector<double>(base, base + n);
}

const bool yes[] = {true};
// This selects the first optional output. The WMA worked example shows that this output is the
// simple average, which stays empty when nothing is selected.
const common::OptionalOutputs with_sma{std::span<const bool>(yes)};

// Each multi-lane entry, as a callable for the comparisons above.
template <std::size_t N>
auto ema_assets = [](const auto& a, auto o, auto s) { return by_asset::ema::indicator_by_assets<N>(a, o, s); };
template <std::size_t N>
auto ema_options = [](const auto& i, const auto& o, auto s) { return by_option::ema::indicator_by_options<N>(i, o, s); };
template <std::size_t N>
auto wilders_assets = [](const auto& a, auto o, auto s) { return by_asset::wilders::indicator_by_assets<N>(a, o, s); };
template <std::size_t N>
auto wilders_options = [](const auto& i, const auto& o, auto s) {
    return by_option::wilders::indicator_by_options<N>(i, o, s);
};
template <std::size_t N>
auto wma_assets = [](const auto& a, auto o, auto s) { return by_asset::wma::indicator_by_assets<N>(a, o, s); };
template <std::size_t N>
auto wma_options = [](const auto& i, const auto& o, auto s) { return by_option::wma::indicator_by_options<N>(i, o, s); };

// The single-series entries need no lane count, so they are plain generic lambdas.
auto ema_single = [](const auto& i, auto o, auto s) { return ema::indicator(i, o, s); };
auto wilders_single = [](const auto& i, auto o, auto s) { return wilders::indicator(i, o, s); };
auto wma_single = [](const auto& i, auto o, auto s) { return wma::indicator(i, o, s); };

template <std::size_t N>
void all_paths_match(double period) {
    // The shortest series has 46 values, so even the largest period tested, 45, leaves each lane
    // one output. The options series has 120 values, which is more than the largest mixed period
    // of 40.
    const std::vector<Series> f = family(N, 46);
    lanes_match_singles<N>(f, period, ema_single, ema_assets<N>);
    lanes_match_singles<N>(f, period, wilders_single, wilders_assets<N>);
    lanes_match_singles<N>(f, period, wma_single, wma_assets<N>);
    // WMA runs a second time with the simple average selected, so the optional output is also
    // compared lane by lane.
    lanes_match_singles<N>(f, period, wma_single, wma_assets<N>, with_sma);
    const Series x = wavy(120, 3);
    const std::vector<double> ps = mixed_periods(N);
    option_lanes_match_singles<N>(x, ps, ema_single, ema_options<N>);
    option_lanes_match_singles<N>(x, ps, wilders_single, wilders_options<N>);
    option_lanes_match_singles<N>(x, ps, wma_single, wma_options<N>);
    option_lanes_match_singles<N>(x, ps, wma_single, wma_options<N>, with_sma);
}

// The error of a multi-series run over `f`, or "ok".
template <class R>
std::string outcome(const R& r) {
    // Turns an error into its variant name, such as "NotEnoughData" or "InvalidOptions", so the
    // table rows below can list the expected outcomes as strings.
    return r.ok() ? std::string("ok") : std::string(types::variant_name(r.error()));
}

}  // namespace mavg_lanes_test

using namespace mavg_lanes_test;

// ---------------------------------------------------------------- every path, every lane count

TEST(lanes_equal_single_runs_at_every_lane_count) {
    // The periods cover the edge where alpha is 1 (period 1), a fractional option (3.7), a typical
    // value, and a period that leaves a single output on the shortest series (45).
    for (double period : {1.0, 2.0, 3.7, 14.0, 45.0}) {
        all_paths_match<2>(period);
        all_paths_match<4>(period);
        all_paths_match<8>(period);
        all_paths_match<16>(period);
    }
}

TEST(lanes_keep_non_finite_values_to_their_own_series) {
    std::vector<Series> f = family(8, 30);
    f[2][10] = qnan;  // inside the steady state
    f[5][1] = inf;    // inside the warm-up
    f[6][20] = -inf;
    // Each non-finite value must stay in its own lane while every lane still matches its
    // single-series run.
    lanes_match_singles<8>(f, 4.0, ema_single, ema_assets<8>);
    lanes_match_singles<8>(f, 4.0, wilders_single, wilders_assets<8>);
    lanes_match_singles<8>(f, 4.0, wma_single, wma_assets<8>, with_sma);
    auto r = by_asset::ema::indicator_by_assets<8>(as_assets<8>(f), opt(4.0));
    REQUIRE(r.ok());
    // This is lane 2's main output, the lane whose input 10 is NaN.
    const auto& hit = r.value().first[2][0];
    // Output j belongs to input j + 4: finite before the NaN, NaN from it on.
    for (std::size_t j = 0; j < hit.size(); ++j) CHECK(std::isnan(hit[j]) == (j + 4 >= 10));
    // Lane 3 has no non-finite input, so every one of its outputs must stay finite. This shows
    // that the NaN in lane 2 does not reach a neighbouring lane.
    for (double v : r.value().first[3][0]) CHECK(std::isfinite(v));

    Series x = wavy(60, 1);
    // With one shared input, the NaN reaches every option lane. Each lane must still equal its own
    // single-series run.
    x[25] = qnan;
    const std::vector<double> ps = mixed_periods(4);
    option_lanes_match_singles<4>(x, ps, ema_single, ema_options<4>);
    option_lanes_match_singles<4>(x, ps, wilders_single, wilders_options<4>);
    option_lanes_match_singles<4>(x, ps, wma_single, wma_options<4>, with_sma);
}

// ---------------------------------------------------------------- EMA

TEST(ema_assets_worked_example) {
    // With period 2, alpha is 2/3. The warm-up seeds with 1 and folds in 2, giving 2/3·2 + 1/3·1 =
    // 1.6666666666666665. The outputs are then 2/3·3 + 1/3·seed = 2.5555555555555554 and 2/3·4 +
    // 1/3·2.5555555555555554 = 3.5185185185185186. Output count is length minus period: 2 for a
    // and 3 for b.
    const Series a{1, 2, 3, 4}, b{4, 3, 2, 1, 0};
    auto r = by_asset::ema::indicator_by_assets<2>({common::Inputs<1>{Slice(a)}, common::Inputs<1>{Slice(b)}}, opt(2.0));
    REQUIRE(r.ok());
    auto& [outs, states] = r.value();
    CHECK(same_bits(outs[0][0], Series{2.5555555555555554, 3.5185185185185186}));
    CHECK_EQ(outs[1][0].size(), 3u);
    const double alpha = 2.0 / 3.0;
    CHECK_BITS(states[0].multipliers[0], alpha);
    CHECK_BITS(states[0].multipliers[1], 1.0 - alpha);
    // The state's ema is the last output, which is what a later continuation starts from.
    CHECK_BITS(states[0].ema, 3.5185185185185186);
    CHECK_BITS(kernels::smoothing::ema_warm_up(a, 2, alpha, 1.0 - alpha), 1.6666666666666665);
}

TEST(ema_sixteen_lane_warm_up_equals_scalar_warm_up) {
    const std::vector<Series> f = family(16, 40);
    std::array<Slice, 16> s;
    for (std::size_t k = 0; k < 16; ++k) s[k] = f[k];
    for (std::uint64_t p : {1u, 2u, 9u, 40u}) {
        // Period 40 equals the shortest series' length, so it is the largest period accepted. The
        // seeds are checked bit for bit against the scalar warm-up that uses the same multipliers.
        const auto seeds = kernels::smoothing::ema_warm_ups<16>(s, p);
        const auto [alpha, beta] = ema::multipliers_for(p);
        CHECK_BITS(seeds.alpha, alpha);
        CHECK_BITS(seeds.beta, beta);
        for (std::size_t k = 0; k < 16; ++k)
            CHECK_BITS(seeds.values[k], kernels::smoothing::ema_warm_up(f[k], p, alpha, beta));
    }
    // Its preconditions are the caller's, and broken ones stop the call.
    CHECK_THROWS_AS(kernels::smoothing::ema_warm_ups<16>(s, 41), InternalError);
    // A period above the shortest length, such as 41, or a period of 0 breaks the kernel's
    // preconditions.
    CHECK_THROWS_AS(kernels::smoothing::ema_warm_ups<16>(s, 0), InternalError);
}

TEST(ema_options_worked_example) {
    // For period 1, alpha is 2/(1+1) = 1 and beta is 0, so each output equals its input and
    // outputs start at input 1. For period 3, alpha is 0.5: the seed runs 1 → 1.5 → 2.25, and the
    // outputs are 0.5·4 + 0.5·2.25 = 3.125 and 0.5·5 + 0.5·3.125 = 4.0625.
    const Series x{1, 2, 3, 4, 5};
    const std::vector<double> ps{1.0, 3.0};
    auto r = by_option::ema::indicator_by_options<2>(common::Inputs<1>{Slice(x)}, as_sets<2>(ps));
    REQUIRE(r.ok());
    auto& [outs, states] = r.value();
    CHECK(same_bits(outs[0][0], Series{2, 3, 4, 5}));
    CHECK(same_bits(outs[1][0], Series{3.125, 4.0625}));
    CHECK_BITS(states[0].multipliers[1], 0.0);
    CHECK_BITS(states[1].ema, 4.0625);

    // Options 1.0 and 2.9: periods 1 and 2.
    const std::vector<double> q{1.0, 2.9};
    auto r2 = by_option::ema::indicator_by_options<2>(common::Inputs<1>{Slice(x)}, as_sets<2>(q));
    REQUIRE(r2.ok());
    // An option of 2.9 yields the period-2 multipliers, alpha = 2/3, so the fraction is dropped
    // rather than rounded.
    CHECK_BITS(r2.value().second[1].multipliers[0], 2.0 / 3.0);
    CHECK_BITS(r2.value().second[1].multipliers[1], 1.0 - 2.0 / 3.0);

    // Equal periods give equal lanes.
    const Series y = wavy(40, 0);
    const std::vector<double> same(4, 6.0);
    auto r3 = by_option::ema::indicator_by_options<4>(common::Inputs<1>{Slice(y)}, as_sets<4>(same));
    REQUIRE(r3.ok());
    // Lanes with the same option must agree bit for bit, so lane position has no effect on the
    // result.
    for (std::size_t k = 1; k < 4; ++k) CHECK(same_bits(r3.value().first[k][0], r3.value().first[0][0]));
}

// ---------------------------------------------------------------- Wilder's smoothing

TEST(wilders_options_lengths_follow_periods) {
    const Series x = wavy(12, 2);
    const std::vector<double> ps{3.0, 10.0};
    auto r = by_option::wilders::indicator_by_options<2>(common::Inputs<1>{Slice(x)}, as_sets<2>(ps));
    REQUIRE(r.ok());
    // With 12 inputs, period 3 gives 9 outputs and period 10 gives 2, which is length minus period
    // in each lane.
    CHECK_EQ(r.value().first[0][0].size(), 9u);
    CHECK_EQ(r.value().first[1][0].size(), 2u);
    // p = 5: the state holds (0.8, 0.19999999999999996).
    const std::vector<double> five{5.0, 5.0};
    auto r5 = by_option::wilders::indicator_by_options<2>(common::Inputs<1>{Slice(x)}, as_sets<2>(five));
    REQUIRE(r5.ok());
    // 0.19999999999999996 is what 1.0 - 0.8 gives in double. It is not 0.2, the double nearest 1.0
    // / 5.0, so this checks the exact multiplier the state holds.
    CHECK_BITS(r5.value().second[0].multipliers[1], 0.19999999999999996);
}

TEST(wilders_assets_seeds_equal_scalar_seeds) {
    const std::vector<Series> f = family(16, 40);
    std::array<Slice, 16> s;
    for (std::size_t k = 0; k < 16; ++k) s[k] = f[k];
    for (std::uint64_t p : {1u, 5u, 14u, 40u}) {
        // The periods run up to 40, the shortest series' length. Each 16-lane seed must equal the
        // first value returned by the single-series init_state.
        const auto seeds = wilders::seeds<16>(s, p);
        for (std::size_t k = 0; k < 16; ++k) CHECK_BITS(seeds[k], wilders::init_state(f[k], p).first);
    }
}

// ---------------------------------------------------------------- WMA

TEST(wma_assets_worked_example) {
    // With period 3 the weights are 1, 2 and 3, summing to 6. The window 2, 3, 4 gives 20/6 =
    // 3.3333333333333335, and the window 3, 4, 5 gives 26/6 = 4.333333333333333. The simple
    // averages are 3 and 4. Series b has 8 values and so gives 8 - 3 = 5 outputs.
    const Series a{1, 2, 3, 4, 5}, b = wavy(8, 4);
    auto r = by_asset::wma::indicator_by_assets<2>({common::Inputs<1>{Slice(a)}, common::Inputs<1>{Slice(b)}},
                                                   opt(3.0), with_sma);
    REQUIRE(r.ok());
    auto& [outs, states] = r.value();
    CHECK(same_bits(outs[0][0], Series{3.3333333333333335, 4.333333333333333}));
    CHECK(same_bits(outs[0][1], Series{3.0, 4.0}));
    CHECK_EQ(outs[1][0].size(), 5u);
    // The state keeps the last 3 inputs, with sum 3 + 4 + 5 = 12 and weighted sum 1·3 + 2·4 + 3·5
    // = 26. Its multipliers are 1/3, the weight total 6, and 3.
    CHECK_EQ(json::to_json(states[0]),
             std::string(R"({"real":[3.0,4.0,5.0],"multipliers":[0.3333333333333333,6.0,3.0],)"
                         R"("state":{"sum":12.0,"weighted_sum":26.0},"period":3})"));
    // Without the selection the sma outputs are empty.
    auto plain = by_asset::wma::indicator_by_assets<2>({common::Inputs<1>{Slice(a)}, common::Inputs<1>{Slice(b)}},
                                                       opt(3.0));
    REQUIRE(plain.ok());
    CHECK(plain.value().first[0][1].empty());
}

TEST(wma_options_sixteen_periods) {
    const Series x = wavy(64, 5);
    std::vector<double> ps;
    // The periods are 1, 4, …, 46, all below the 64 inputs. Each lane therefore has 64 - p
    // outputs, from 63 down to 18.
    for (int k = 0; k < 16; ++k) ps.push_back(1.0 + 3.0 * k);
    option_lanes_match_singles<16>(x, ps, wma_single, wma_options<16>, with_sma);
    auto r = by_option::wma::indicator_by_options<16>(common::Inputs<1>{Slice(x)}, as_sets<16>(ps));
    REQUIRE(r.ok());
    for (std::size_t k = 0; k < 16; ++k) CHECK_EQ(r.value().first[k][0].size(), x.size() - std::size_t(ps[k]));
}

TEST(wma_warm_up_pass_equals_single_warm_ups) {
    const std::vector<Series> f = family(16, 30);
    std::array<Slice, 16> s;
    for (std::size_t k = 0; k < 16; ++k) s[k] = f[k];
    for (const std::uint64_t count : {1u, 2u, 7u, 30u}) {
        // Counts up to 30 are used because the shortest series has 30 values. The count 31 must
        // stop the call.
        const auto lanes = wma::warm_up<16>(s, count);
        for (std::size_t k = 0; k < 16; ++k) {
            // The single-series reference seeds from exactly the first count values of the same
            // series.
            const auto one = wma::State::init_state(Slice(f[k]).first(count));
            CHECK_BITS(lanes[k].sum, one.sum);
            CHECK_BITS(lanes[k].weighted_sum, one.weighted_sum);
        }
    }
    CHECK_THROWS_AS(wma::warm_up<16>(s, 31), InternalError);
}

// ---------------------------------------------------------------- test order and option edges

TEST(multi_series_test_lengths_before_the_period) {
    const Series longer = wavy(20, 0), empty;
    auto two = [&](const Series& a, const Series& b) {
        return std::array<common::Inputs<1>, 2>{common::Inputs<1>{Slice(a)}, common::Inputs<1>{Slice(b)}};
    };
    struct Row {
        double period;
        bool with_empty;
        const char* expected;
    };
    // A NaN period is a caller's mistake: InvalidOptions once the lengths
    // pass, never a period of 0. A saturated period never wraps its length.
    const Row rows[] = {{0.5, false, "InvalidOptions"}, {0.5, true, "NotEnoughData"}, {qnan, false, "InvalidOptions"},
                        {qnan, true, "NotEnoughData"},  {inf, false, "NotEnoughData"}, {1e300, false, "NotEnoughData"},
                        {18446744073709551616.0, false, "NotEnoughData"},
                        {20.0, false, "NotEnoughData"}, {19.0, false, "ok"}};
    for (const Row& row : rows) {
        const auto a = two(longer, row.with_empty ? empty : longer);
        CHECK_EQ(outcome(by_asset::ema::indicator_by_assets<2>(a, opt(row.period))), std::string(row.expected));
        CHECK_EQ(outcome(by_asset::wilders::indicator_by_assets<2>(a, opt(row.period))), std::string(row.expected));
        CHECK_EQ(outcome(by_asset::wma::indicator_by_assets<2>(a, opt(row.period))), std::string(row.expected));
    }
}

TEST(multi_option_test_longest_length_then_each_period) {
    const Series x = wavy(10, 1);
    struct Row {
        double a, b;
        const char* expected;
    };
    // All rows use 10 inputs. Periods 9 and 10 show that the longest period must stay below the
    // length. {0.5, 30} reports NotEnoughData, not InvalidOptions, so the longest period's length
    // test comes before any period's validity test. A NaN in either position reports
    // InvalidOptions, while infinity and 2^64 report NotEnoughData.
    const Row rows[] = {{3.0, 5.0, "ok"},
                        {3.0, 20.0, "NotEnoughData"},
                        {3.0, 9.0, "ok"},
                        {3.0, 10.0, "NotEnoughData"},
                        {3.0, 0.5, "InvalidOptions"},
                        {0.5, 30.0, "NotEnoughData"},
                        {qnan, 3.0, "InvalidOptions"},
                        {3.0, qnan, "InvalidOptions"},
                        {3.0, inf, "NotEnoughData"},
                        {18446744073709551616.0, 3.0, "NotEnoughData"}};
    for (const Row& row : rows) {
        const std::vector<double> ps{row.a, row.b};
        const common::Inputs<1> in{Slice(x)};
        CHECK_EQ(outcome(by_option::ema::indicator_by_options<2>(in, as_sets<2>(ps))), std::string(row.expected));
        CHECK_EQ(outcome(by_option::wilders::indicator_by_options<2>(in, as_sets<2>(ps))), std::string(row.expected));
        CHECK_EQ(outcome(by_option::wma::indicator_by_options<2>(in, as_sets<2>(ps))), std::string(row.expected));
    }
}

TEST(lane_states_continue_like_single_states) {
    const std::vector<Series> f = family(4, 40);
    const Series more = wavy(17, 9);
    // The same four series and period 7 are run through all three indicators. Their lane states
    // are then continued over an extra series.
    auto e = by_asset::ema::indicator_by_assets<4>(as_assets<4>(f), opt(7.0));
    auto w = by_asset::wilders::indicator_by_assets<4>(as_assets<4>(f), opt(7.0));
    auto m = by_asset::wma::indicator_by_assets<4>(as_assets<4>(f), opt(7.0));
    REQUIRE(e.ok() && w.ok() && m.ok());
    for (std::size_t k = 0; k < 4; ++k) {
        // The reference is a single run over the series followed by the extra values. It is
        // compared with continuing the lane state over the extra values alone.
        Series whole = f[k];
        whole.insert(whole.end(), more.begin(), more.end());
        const common::Inputs<1> tail{Slice(more)};
        // A single run over f[k] alone yields f[k].size() - 7 outputs. Skipping that many outputs
        // of the whole-series run leaves exactly the 17 outputs that belong to the extra values.
        const std::size_t skip = f[k].size() - 7;
        auto cut = [&](const common::Vec& v) { return Series(v.begin() + std::ptrdiff_t(skip), v.end()); };
        // Each state is copied out before batch_indicator is called on it, so the multi-series
        // result itself is not changed between indicators.
        auto es = e.value().second[k];
        CHECK(same_bits(es.batch_indicator(tail).value()[0],
                        cut(ema::indicator({Slice(whole)}, opt(7.0)).value().first[0])));
        auto ws = w.value().second[k];
        CHECK(same_bits(ws.batch_indicator(tail).value()[0],
                        cut(wilders::indicator({Slice(whole)}, opt(7.0)).value().first[0])));
        auto ms = m.value().second[k];
        CHECK(same_bits(ms.batch_indicator(tail).value()[0],
                        cut(wma::indicator({Slice(whole)}, opt(7.0)).value().first[0])));
    }
}
