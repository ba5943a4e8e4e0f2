// Moving averages over one series (SMA, EMA, WMA, Wilder's smoothing) and the
// pivot point: worked examples, option and length edges, continuation from a
// state, and the checks on restored states.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/pivotpoint/pivotpoint.hpp"
#include "indicators/sma/sma.hpp"
#include "indicators/wilders/wilders.hpp"
#include "indicators/wma/wma.hpp"
#include "core/internal_error.hpp"
#include "json/json.hpp"
#include "kernels/smoothing_run.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;
using Series = std::vector<double>;

namespace mavg_test {

// Used both as invalid periods and as input values.
const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using check::in1;
// The three inputs of the pivot point, in the order high, low, close.
common::Inputs<3> in3(const Series& h, const Series& l, const Series& c) { return {Slice(h), Slice(l), Slice(c)}; }
using check::opt;

template <class A, class B>
bool same_bits(const A& a, const B& b) {
    return check::same_bits_all(a, b);
}

// A wobbly series with values of different magnitudes, so that rounding in
// the running sums actually happens.
Series wobble(std::size_t n) {
    // A sine of amplitude 37.3 around 100, plus a term of at most 0.016 from i² mod 17, so the low
    // bits of the running sums vary.
    Series x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 100.0 + 37.3 * std::sin(0.7 * double(i)) + 1e-3 * double(i * i % 17);
    return x;
}

// The refusal message of a restored state, or "usable".
template <class S>
std::string verdict(const S& s) {
    // validate yields a message when it refuses the state and nothing when it accepts it.
    auto v = s.validate();
    return v ? *v : std::string("usable");
}

// Copies the half-open range [from, to).
Series slice(const Series& x, std::size_t from, std::size_t to) { return Series(x.begin() + from, x.begin() + to); }

// with_sma turns on the first optional output; WMA then fills its second output with the plain
// average (see the WMA tests).
const bool yes[] = {true};
const bool no[] = {false};
common::OptionalOutputs with_sma{std::span<const bool>(yes)};

// Runs `indicator` over x[0, first) and continues with `batch_indicator` in
// chunks of `chunk`; returns output `k` of the whole run, concatenated.
template <class Mod, class State>
Series split_run(const Series& x, double period, std::size_t first, std::size_t chunk, std::size_t k,
                 State* final_state, common::OptionalOutputs sel = {}) {
    // first must be at least the indicator's minimum length, or the REQUIRE on the opening run
    // fails.
    Series head = slice(x, 0, first);
    auto r = Mod::run(in1(head), opt(period), sel);
    REQUIRE(r.ok());
    Series all(r.value().first[k].begin(), r.value().first[k].end());
    // The state is moved out of the result once; each batch then advances it in place.
    State st = std::move(r.value().second);
    // The last chunk may be shorter than chunk; min clamps it to the end of x.
    for (std::size_t pos = first; pos < x.size(); pos += chunk) {
        Series part = slice(x, pos, std::min(x.size(), pos + chunk));
        auto b = st.batch_indicator(in1(part), sel);
        REQUIRE(b.ok());
        all.insert(all.end(), b.value()[k].begin(), b.value()[k].end());
    }
    // The state after the last batch is copied out, so whole and split runs can be compared field
    // by field.
    if (final_state) *final_state = st;
    return all;
}

// Gives split_run one static run per indicator, forwarding every argument unchanged.
struct Sma { static auto run(auto&&... a) { return sma::indicator(a...); } };
struct Ema { static auto run(auto&&... a) { return ema::indicator(a...); } };
struct Wma { static auto run(auto&&... a) { return wma::indicator(a...); } };
struct Wilders { static auto run(auto&&... a) { return wilders::indicator(a...); } };

}  // namespace mavg_test

using namespace mavg_test;

// ---------------------------------------------------------------- SMA

TEST(sma_worked_example_and_continuation) {
    // Period 3 over 1..5 gives two outputs, (2+3+4)/3 = 3 and (3+4+5)/3 = 4, so the window 1, 2, 3
    // yields no output. The state keeps the last three values, their sum 12, and 1/3 rounded to a
    // double.
    Series x{1, 2, 3, 4, 5};
    auto r = sma::indicator(in1(x), opt(3.0));
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    REQUIRE(out.size() == 1);
    CHECK(out[0] == (Series{3.0, 4.0}));
    CHECK(st.real == (Series{3, 4, 5}));
    CHECK_BITS(st.sum, 12.0);
    CHECK_BITS(st.multiplier, 0.3333333333333333);
    CHECK_EQ(st.period, 3u);

    // The window slides to (4+5+6)/3 = 5 and (5+6+7)/3 = 6, and the stored sum becomes 18.
    Series more{6, 7};
    auto b = st.batch_indicator(in1(more));
    REQUIRE(b.ok());
    CHECK(b.value()[0] == (Series{5.0, 6.0}));
    CHECK(st.real == (Series{5, 6, 7}));
    CHECK_BITS(st.sum, 18.0);

    // One run over all seven values gives the two outputs above followed by the two from the
    // batch.
    Series whole{1, 2, 3, 4, 5, 6, 7};
    auto w = sma::indicator(in1(whole), opt(3.0));
    REQUIRE(w.ok());
    CHECK(w.value().first[0] == (Series{3.0, 4.0, 5.0, 6.0}));
}

TEST(sma_lengths_and_periods) {
    Series x{1, 2, 3, 4};
    // Four values are the least that period 3 accepts: one output, while three values fail. The
    // minimum is period + 1.
    auto one = sma::indicator(in1(x), opt(3.0));
    REQUIRE(one.ok());
    CHECK_EQ(one.value().first[0].size(), 1u);
    Series three{1, 2, 3};
    CHECK(sma::indicator(in1(three), opt(3.0)).error() == IndicatorError::NotEnoughData);

    // The period is truncated toward zero, so 2.9 gives the same bits as 2 and stores period 2.
    auto a = sma::indicator(in1(x), opt(2.9));
    auto b = sma::indicator(in1(x), opt(2.0));
    REQUIRE(a.ok() && b.ok());
    CHECK(same_bits(a.value().first[0], b.value().first[0]));
    CHECK_EQ(a.value().second.period, 2u);

    // Periods below 1, NaN and -inf are option errors, not data shortfalls.
    for (double bad : {0.5, 0.0, -1.0, qnan, -inf})
        CHECK(sma::indicator(in1(x), opt(bad)).error() == IndicatorError::InvalidOptions);
    // Periods no series can satisfy, including one whose p + 1 would wrap.
    for (double huge : {1e9, 1e300, inf, 18446744073709551616.0})
        CHECK(sma::indicator(in1(x), opt(huge)).error() == IndicatorError::NotEnoughData);
    // The period is tested before the length.
    Series empty;
    CHECK(sma::indicator(in1(empty), opt(0.5)).error() == IndicatorError::InvalidOptions);
    // An empty options span is refused as invalid options.
    CHECK(sma::indicator(in1(x), std::span<const double>{}).error() == IndicatorError::InvalidOptions);
}

TEST(sma_nan_input_stays_in_running_sum) {
    // Period 2 with NaN at index 3: the first output is (2+3)/2 = 2.5. Once the NaN has entered
    // the running sum, every later output is NaN, including those of a later batch, though the NaN
    // itself has left the window.
    Series x{1, 2, 3, qnan, 5, 6, 7, 8};
    auto r = sma::indicator(in1(x), opt(2.0));
    REQUIRE(r.ok());
    auto& out = r.value().first[0];
    CHECK(out[0] == 2.5);
    for (std::size_t i = 1; i < out.size(); ++i) CHECK(std::isnan(out[i]));
    Series more{9};
    auto b = r.value().second.batch_indicator(in1(more));
    REQUIRE(b.ok());
    CHECK(std::isnan(b.value()[0][0]));
}

// An empty batch is NotEnoughData, and window, sum and period stay as they were.
TEST(sma_empty_batch_leaves_state) {
    Series x{1, 2, 3, 4, 5};
    auto r = sma::indicator(in1(x), opt(3.0));
    REQUIRE(r.ok());
    auto st = r.value().second;
    Series empty;
    CHECK(st.batch_indicator(in1(empty)).error() == IndicatorError::NotEnoughData);
    CHECK(st.real == (Series{3, 4, 5}));
    CHECK_BITS(st.sum, 12.0);
    CHECK_EQ(st.period, 3u);
}

TEST(sma_create_copies_the_window) {
    Series x{1, 2, 3, 4, 5};
    // create copies the last `period` values of x and stores sum and multiplier as given. A period
    // equal to the length copies all of x, zero copies nothing, and a period longer than x throws
    // InternalError.
    auto st = sma::IndicatorState::create(x, 2, 9.0, 0.5);
    CHECK(st.real == (Series{4, 5}));
    CHECK_BITS(st.sum, 9.0);
    CHECK_BITS(st.multiplier, 0.5);
    CHECK_EQ(st.period, 2u);
    CHECK(sma::IndicatorState::create(x, 5, 15.0, 0.2).real == x);
    CHECK(sma::IndicatorState::create(x, 0, 0.0, 0.0).real.empty());
    CHECK_THROWS_AS(sma::IndicatorState::create(x, 6, 0.0, 0.0), InternalError);
}

TEST(sma_restored_state_checks) {
    // 1.0 / 3.0 is the same double the indicator stores for period 3, so this state passes.
    sma::IndicatorState st{{3, 4, 5}, 1.0 / 3.0, 12.0, 3};
    CHECK_EQ(verdict(st), std::string("usable"));

    sma::IndicatorState zero{{}, 1.0, 0.0, 0};
    CHECK_EQ(verdict(zero), std::string("invalid value: integer `0`, expected period >= 1"));

    // A window shorter than the period is refused with its length named; one longer than the
    // period is refused too.
    sma::IndicatorState shortr{{3, 4, 5}, 0.25, 12.0, 4};
    CHECK_EQ(verdict(shortr), std::string("invalid length 3, expected real with 4 elements"));
    sma::IndicatorState longr{{1, 2, 3, 4, 5}, 0.25, 12.0, 4};
    CHECK(longr.validate().has_value());

    // The sum is taken as stored; the multiplier must be the period's, bit for bit.
    sma::IndicatorState odd{{3, 4, 5}, 1.0 / 3.0, -1.0, 3};
    CHECK_EQ(verdict(odd), std::string("usable"));
    sma::IndicatorState seven{{3, 4, 5}, 7.0, 12.0, 3};
    CHECK_EQ(verdict(seven),
             std::string("invalid value: floating point `7.0`, expected multiplier equal to 0.3333333333333333"));
    // A multiplier one step away from 1/3 is refused: the comparison is exact.
    sma::IndicatorState near{{3, 4, 5}, std::nextafter(1.0 / 3.0, 1.0), 12.0, 3};
    CHECK(near.validate().has_value());

    // A broken state that reaches batch_indicator anyway is refused untouched.
    Series more{6};
    // The refusal leaves the window as it was, and the period-0 state is refused in the same way.
    CHECK(shortr.batch_indicator(in1(more)).error() == IndicatorError::InvalidIndicatorState);
    CHECK(shortr.real == (Series{3, 4, 5}));
    CHECK(zero.batch_indicator(in1(more)).error() == IndicatorError::InvalidIndicatorState);
}

// ---------------------------------------------------------------- EMA

TEST(ema_worked_example_and_continuation) {
    // Both multipliers are 0.5 for period 3. The warm-up over 1, 2, 3 gives 0.5·1 + 0.5·2 = 1.5,
    // then 0.5·1.5 + 0.5·3 = 2.25. Outputs start at the fourth value: 0.5·2.25 + 0.5·4 = 3.125,
    // then 0.5·3.125 + 0.5·5 = 4.0625.
    Series x{1, 2, 3, 4, 5};
    auto r = ema::indicator(in1(x), opt(3.0));
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    CHECK(out[0] == (Series{3.125, 4.0625}));
    CHECK_BITS(st.multipliers[0], 0.5);
    CHECK_BITS(st.multipliers[1], 0.5);
    CHECK_BITS(st.ema, 4.0625);
    CHECK_BITS(kernels::smoothing::ema_warm_up(x, 3, 0.5, 0.5), 2.25);

    Series six{6};
    // One more value: 0.5·4.0625 + 0.5·6 = 5.03125.
    auto b = st.batch_indicator(in1(six));
    REQUIRE(b.ok());
    CHECK(b.value()[0] == (Series{5.03125}));
    CHECK_BITS(st.ema, 5.03125);

    Series empty;
    CHECK(st.batch_indicator(in1(empty)).error() == IndicatorError::NotEnoughData);
    CHECK_BITS(st.ema, 5.03125);
}

TEST(ema_edges) {
    Series x{1.5, -2.25, 3e10, 4.125, 7};
    // With period 1, multipliers[1] is 0 and each output is its input bit for bit, starting from
    // the second input.
    auto one = ema::indicator(in1(x), opt(1.0));
    REQUIRE(one.ok());
    CHECK(same_bits(one.value().first[0], slice(x, 1, 5)));
    CHECK_BITS(one.value().second.multipliers[1], 0.0);

    Series p1{1, 2, 3, 4};
    // EMA also needs period + 1 values: four give one output for period 3, three fail.
    CHECK_EQ(ema::indicator(in1(p1), opt(3.0)).value().first[0].size(), 1u);
    Series p{1, 2, 3};
    CHECK(ema::indicator(in1(p), opt(3.0)).error() == IndicatorError::NotEnoughData);
    for (double bad : {0.5, 0.0, qnan})
        CHECK(ema::indicator(in1(x), opt(bad)).error() == IndicatorError::InvalidOptions);
    for (double huge : {inf, 1e300})
        CHECK(ema::indicator(in1(x), opt(huge)).error() == IndicatorError::NotEnoughData);

    // The NaN at index 2 is the first output's input, and the running value carries it, so every
    // output is NaN.
    Series withnan{1, 2, qnan, 4, 5, 6};
    auto r = ema::indicator(in1(withnan), opt(2.0));
    REQUIRE(r.ok());
    for (double v : r.value().first[0]) CHECK(std::isnan(v));
}

// ---------------------------------------------------------------- WMA

TEST(wma_worked_example_and_continuation) {
    // Period 3 weights the window 1, 2, 3 from oldest to newest, with total 6: 2·1 + 3·2 + 4·3 =
    // 20, and 20/6 = 3.333…; 3·1 + 4·2 + 5·3 = 26, and 26/6 = 4.333…. The second output is the
    // plain average.
    Series x{1, 2, 3, 4, 5};
    auto r = wma::indicator(in1(x), opt(3.0), with_sma);
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    REQUIRE(out.size() == 2);
    CHECK(same_bits(out[0], Series{3.3333333333333335, 4.333333333333333}));
    CHECK(out[1] == (Series{3.0, 4.0}));
    CHECK(st.real == (Series{3, 4, 5}));
    CHECK_BITS(st.multipliers.inv_period, 0.3333333333333333);
    CHECK_BITS(st.multipliers.weight_total, 6.0);
    CHECK_BITS(st.multipliers.top_weight, 3.0);
    CHECK_BITS(st.state.sum, 12.0);
    CHECK_BITS(st.state.weighted_sum, 26.0);
    CHECK_EQ(st.period, 3u);

    // The window 4, 5, 6 gives 32/6 = 5.333…, and the window 5, 6, 7 gives 38/6 = 6.333…; 38 stays
    // as the stored weighted sum.
    Series more{6, 7};
    auto b = st.batch_indicator(in1(more), with_sma);
    REQUIRE(b.ok());
    CHECK(same_bits(b.value()[0], Series{5.333333333333333, 6.333333333333333}));
    CHECK(b.value()[1] == (Series{5.0, 6.0}));
    CHECK_BITS(st.state.weighted_sum, 38.0);
    CHECK(st.real == (Series{5, 6, 7}));
}

TEST(wma_optional_sma_selection) {
    Series x{1, 2, 3, 4, 5};
    const bool two[] = {false, true};
    // None of these selections turns the average on, not even a true flag in the second position.
    // The second output is still present but empty, in the first run and in the batch alike.
    for (common::OptionalOutputs sel : {common::OptionalOutputs{}, common::OptionalOutputs{std::span<const bool>(no)},
                                        common::OptionalOutputs{std::span<const bool>(two)}}) {
        auto r = wma::indicator(in1(x), opt(3.0), sel);
        REQUIRE(r.ok());
        REQUIRE(r.value().first.size() == 2);
        CHECK_EQ(r.value().first[0].size(), 2u);
        CHECK(r.value().first[1].empty());
        Series six{6};
        auto b = r.value().second.batch_indicator(in1(six), sel);
        REQUIRE(b.ok());
        REQUIRE(b.value().size() == 2);
        CHECK(b.value()[1].empty());
    }
}

TEST(wma_edges) {
    Series x{3, 1, 4, 1, 5, 9, 2, 6};
    // With period 1, both outputs equal the input from the second value on.
    auto one = wma::indicator(in1(x), opt(1.0), with_sma);
    REQUIRE(one.ok());
    CHECK(one.value().first[0] == slice(x, 1, 8));
    CHECK(one.value().first[1] == slice(x, 1, 8));

    auto a = wma::indicator(in1(x), opt(2.9));
    auto b = wma::indicator(in1(x), opt(2.0));
    REQUIRE(a.ok() && b.ok());
    CHECK(same_bits(a.value().first[0], b.value().first[0]));

    Series p{1, 2, 3};
    CHECK(wma::indicator(in1(p), opt(3.0)).error() == IndicatorError::NotEnoughData);
    Series p1{1, 2, 3, 4};
    CHECK_EQ(wma::indicator(in1(p1), opt(3.0)).value().first[0].size(), 1u);
    for (double bad : {0.5, qnan, -3.0})
        CHECK(wma::indicator(in1(x), opt(bad)).error() == IndicatorError::InvalidOptions);
    CHECK(wma::indicator(in1(x), opt(inf)).error() == IndicatorError::NotEnoughData);

    Series withnan{1, 2, 3, qnan, 5, 6, 7, 8};
    auto r = wma::indicator(in1(withnan), opt(2.0), with_sma);
    REQUIRE(r.ok());
    // Outputs from the NaN's position (input 3, output 1) on are NaN, also
    // after it has left the window.
    CHECK(!std::isnan(r.value().first[0][0]));
    for (std::size_t i = 1; i < r.value().first[0].size(); ++i) {
        CHECK(std::isnan(r.value().first[0][i]));
        CHECK(std::isnan(r.value().first[1][i]));
    }
}

TEST(wma_state_record) {
    // init_state over 1, 2, 3 gives sum 6 and weighted sum 1·1 + 2·2 + 3·3 = 14; an empty window
    // gives zeros.
    Series v{1, 2, 3};
    auto s = wma::State::init_state(v);
    CHECK_BITS(s.sum, 6.0);
    CHECK_BITS(s.weighted_sum, 14.0);
    auto z = wma::State::init_state({});
    CHECK_BITS(z.sum, 0.0);
    CHECK_BITS(z.weighted_sum, 0.0);

    // One step of the window 1,2,3 to 2,3,4.
    s.step(4.0, 1.0, 3.0);
    // With 4 entering, 1 leaving and top weight 3: the weighted sum becomes 14 - 6 + 3·4 = 20, and
    // the sum 6 - 1 + 4 = 9.
    CHECK_BITS(s.weighted_sum, 20.0);
    CHECK_BITS(s.sum, 9.0);

    Series x{1, 2, 3, 4, 5};
    // create copies the last `period` values and fails with InternalError when the period exceeds
    // the length.
    auto st = wma::IndicatorState::create(x, wma::multipliers_for(3), 3, wma::State{12.0, 26.0});
    CHECK(st.real == (Series{3, 4, 5}));
    CHECK_EQ(st.period, 3u);
    CHECK_THROWS_AS(wma::IndicatorState::create(x, wma::multipliers_for(6), 6, {}), InternalError);
}

TEST(wma_restored_state_checks) {
    // The period-0 and window-length checks give the same messages as for SMA, and a refused batch
    // leaves the window unchanged.
    wma::IndicatorState st{{3, 4, 5}, wma::multipliers_for(3), {12.0, 26.0}, 3};
    CHECK_EQ(verdict(st), std::string("usable"));
    wma::IndicatorState zero{{}, wma::multipliers_for(1), {}, 0};
    CHECK_EQ(verdict(zero), std::string("invalid value: integer `0`, expected period >= 1"));
    wma::IndicatorState bad{{3, 4, 5}, wma::multipliers_for(4), {12.0, 26.0}, 4};
    CHECK_EQ(verdict(bad), std::string("invalid length 3, expected real with 4 elements"));
    Series six{6};
    CHECK(bad.batch_indicator(in1(six)).error() == IndicatorError::InvalidIndicatorState);
    CHECK(bad.real == (Series{3, 4, 5}));
}

// ---------------------------------------------------------------- Wilder's

TEST(wilders_multipliers_and_seed) {
    // Period 5 gives 0.8 and 0.19999999999999996, which is the double 1 - 0.8 rather than 0.2;
    // period 14 likewise gives 13/14 and a second multiplier one below 1/14 in the last digit.
    auto m5 = wilders::multipliers_for(5);
    CHECK_BITS(m5[0], 0.8);
    CHECK_BITS(m5[1], 0.19999999999999996);
    auto m14 = wilders::multipliers_for(14);
    CHECK_BITS(m14[0], 0.9285714285714286);
    CHECK_BITS(m14[1], 0.0714285714285714);

    Series x{1, 2, 3, 4, 10};
    // The seed is the mean of the first four values, (1+2+3+4)/4 = 2.5, and the multiplier for
    // period 4 is 0.75.
    auto [seed, mult] = wilders::init_state(x, 4);
    CHECK_BITS(seed, 2.5);
    CHECK_BITS(mult[0], 0.75);
    // len = p + 1: one output, fma(seed, m, h * x[p]).
    auto r = wilders::indicator(in1(x), opt(4.0));
    REQUIRE(r.ok());
    REQUIRE(r.value().first[0].size() == 1);
    CHECK_BITS(r.value().first[0][0], std::fma(2.5, 0.75, 0.25 * 10.0));
    CHECK_BITS(r.value().second.wilders, r.value().first[0][0]);

    // p = 5 over 100..104 then 105: seed 102, one step gives 102.6.
    Series y{100, 101, 102, 103, 104, 105};
    // The seed is the mean of 100..104, 102; one step gives 102·0.8 + 0.2·105 = 102.6.
    auto r5 = wilders::indicator(in1(y), opt(5.0));
    REQUIRE(r5.ok());
    CHECK_BITS(r5.value().first[0][0], std::fma(102.0, 0.8, 0.19999999999999996 * 105.0));
}

TEST(wilders_edges) {
    Series x{1.5, -2.25, 3e10, 4.125, 7};
    // 1.9 truncates to period 1, so the outputs are the inputs from the second on.
    auto one = wilders::indicator(in1(x), opt(1.9));
    REQUIRE(one.ok());
    CHECK(same_bits(one.value().first[0], slice(x, 1, 5)));

    Series w = wobble(40);
    // 14.9 behaves as 14, and 40 values give 40 - 14 = 26 outputs.
    auto a = wilders::indicator(in1(w), opt(14.9));
    auto b = wilders::indicator(in1(w), opt(14.0));
    REQUIRE(a.ok() && b.ok());
    CHECK(same_bits(a.value().first[0], b.value().first[0]));
    CHECK_EQ(a.value().first[0].size(), 26u);

    Series empty;
    CHECK(wilders::indicator(in1(empty), opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(wilders::indicator(in1(x), opt(1e9)).error() == IndicatorError::NotEnoughData);
    // A NaN period is a caller's mistake, and a period that saturates never
    // wraps its length requirement to zero.
    CHECK(wilders::indicator(in1(x), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(wilders::indicator(in1(empty), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(wilders::indicator(in1(x), opt(inf)).error() == IndicatorError::NotEnoughData);
    CHECK(wilders::indicator(in1(x), opt(18446744073709551616.0)).error() == IndicatorError::NotEnoughData);

    // An empty batch fails, and the running value is kept with the state still valid.
    auto r = wilders::indicator(in1(x), opt(2.0));
    REQUIRE(r.ok());
    auto st = r.value().second;
    const double before = st.wilders;
    CHECK(st.batch_indicator(in1(empty)).error() == IndicatorError::NotEnoughData);
    CHECK_BITS(st.wilders, before);
    CHECK_EQ(verdict(st), std::string("usable"));
}

// ---------------------------------------------------------------- split runs

TEST(split_runs_equal_whole_runs_bit_for_bit) {
    // Each period, head length and chunk size must give outputs and final states with the same
    // bits as one run over all 97 values. p + 1 is the shortest head allowed, and 96 leaves a
    // single value for the batches.
    const Series x = wobble(97);
    for (double period : {1.0, 2.0, 5.0, 13.7, 40.0}) {
        // 13.7 is truncated to 13 for the head lengths, matching how the indicators read the
        // period.
        const std::size_t p = std::size_t(period);
        for (std::size_t first : {p + 1, p + 7, std::size_t(96)}) {
            for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(50)}) {
                sma::IndicatorState s_whole, s_split;
                // first = x.size() makes the whole run a single call with no batch.
                auto whole = split_run<Sma>(x, period, x.size(), 1, 0, &s_whole);
                auto split = split_run<Sma>(x, period, first, chunk, 0, &s_split);
                CHECK(same_bits(whole, split));
                CHECK_BITS(s_whole.sum, s_split.sum);
                CHECK(same_bits(s_whole.real, s_split.real));

                ema::IndicatorState e_whole, e_split;
                CHECK(same_bits(split_run<Ema>(x, period, x.size(), 1, 0, &e_whole),
                                split_run<Ema>(x, period, first, chunk, 0, &e_split)));
                CHECK_BITS(e_whole.ema, e_split.ema);

                wilders::IndicatorState w_whole, w_split;
                CHECK(same_bits(split_run<Wilders>(x, period, x.size(), 1, 0, &w_whole),
                                split_run<Wilders>(x, period, first, chunk, 0, &w_split)));
                CHECK_BITS(w_whole.wilders, w_split.wilders);

                wma::IndicatorState m_whole, m_split;
                // k = 0 is the weighted average and k = 1 the plain average turned on by with_sma.
                for (std::size_t k : {0u, 1u})
                    CHECK(same_bits(split_run<Wma>(x, period, x.size(), 1, k, &m_whole, with_sma),
                                    split_run<Wma>(x, period, first, chunk, k, &m_split, with_sma)));
                CHECK_BITS(m_whole.state.sum, m_split.state.sum);
                CHECK_BITS(m_whole.state.weighted_sum, m_split.state.weighted_sum);
                CHECK(same_bits(m_whole.real, m_split.real));
            }
        }
    }
}

// ---------------------------------------------------------------- pivot point

TEST(pivotpoint_worked_example_and_continuation) {
    Series h{10, 12, 11, 11.5}, l{9.5, 9, 10, 10.5}, c{10, 11, 10.5, 12};
    // The levels come from the highest high and lowest low of the last three bars and the last
    // close: H = 12, L = 9, C = 12 give pp = 11. They are ordered S3, S2, S1, pp, R1, R2, R3 = 7,
    // 8, 10, 11, 13, 14, 16. The state keeps the last period - 1 bars of each series.
    auto r = pivotpoint::indicator(in3(h, l, c), opt(3.0));
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    REQUIRE(out.size() == 1);
    CHECK(out[0] == (Series{7, 8, 10, 11, 13, 14, 16}));
    CHECK(st.high == (Series{11, 11.5}));
    CHECK(st.low == (Series{10, 10.5}));
    CHECK(st.close == (Series{10.5, 12}));
    CHECK_EQ(st.period, 3u);

    Series h2{13}, l2{11}, c2{13};
    // The window of highs 11, 11.5, 13 and lows 10, 10.5, 11, with close 13, gives H = 13, L = 10
    // and pp = 12, so the levels are 8, 9, 11, 12, 14, 15, 17.
    auto b = st.batch_indicator(in3(h2, l2, c2));
    REQUIRE(b.ok());
    REQUIRE(b.value().size() == 1);
    CHECK(b.value()[0] == (Series{8, 9, 11, 12, 14, 15, 17}));
    CHECK(st.high == (Series{11.5, 13}));
    CHECK(st.low == (Series{10.5, 11}));
    CHECK(st.close == (Series{12, 13}));

    // Five new bars still give one array of seven levels, for the last bar.
    Series h5{13, 14, 15, 16, 17}, l5{12, 13, 14, 15, 16}, c5{13, 14, 15, 16, 17};
    // Only the last bar's levels are produced, equal to process over the last three highs and
    // lows, and the state keeps the last two bars.
    auto b5 = st.batch_indicator(in3(h5, l5, c5));
    REQUIRE(b5.ok());
    REQUIRE(b5.value().size() == 1);
    CHECK_EQ(b5.value()[0].size(), 7u);
    auto direct = pivotpoint::process(Slice(h5).last(3), Slice(l5).last(3), Slice(c5), 3);
    CHECK(same_bits(b5.value()[0], direct[0]));
    CHECK(st.high == (Series{16, 17}));
}

TEST(pivotpoint_nan_and_lengths) {
    Series h{10, 12, qnan, 11.5}, l{9.5, 9, 10, 10.5}, c{10, 11, 10.5, 12};
    // A NaN high inside the window leaves the levels unchanged, since 12 is still the highest
    // high; a NaN last close makes every level NaN.
    auto r = pivotpoint::indicator(in3(h, l, c), opt(3.0));
    REQUIRE(r.ok());
    CHECK(r.value().first[0] == (Series{7, 8, 10, 11, 13, 14, 16}));
    Series cnan{10, 11, 10.5, qnan};
    Series h0{10, 12, 11, 11.5};
    auto rn = pivotpoint::indicator(in3(h0, l, cnan), opt(3.0));
    REQUIRE(rn.ok());
    for (double v : rn.value().first[0]) CHECK(std::isnan(v));

    // Exactly `period` bars are enough; fewer are not, even when the other
    // series have other lengths.
    Series h3{12, 11, 11.5}, l3{9, 10, 10.5}, c3{11, 10.5, 12};
    // The pivot point needs exactly `period` bars. A shortfall in any one series is reported as
    // NotEnoughData; equal-enough series of different lengths are InvalidInputs.
    CHECK(pivotpoint::indicator(in3(h3, l3, c3), opt(3.0)).ok());
    Series h2{11, 11.5};
    CHECK(pivotpoint::indicator(in3(h2, l3, c3), opt(3.0)).error() == IndicatorError::NotEnoughData);
    Series c4{1, 11, 10.5, 12};
    CHECK(pivotpoint::indicator(in3(h3, l3, c4), opt(3.0)).error() == IndicatorError::InvalidInputs);
    for (double bad : {0.5, qnan})
        CHECK(pivotpoint::indicator(in3(h3, l3, c3), opt(bad)).error() == IndicatorError::InvalidOptions);
    // An infinite period is a data shortfall, not an option error.
    CHECK(pivotpoint::indicator(in3(h3, l3, c3), opt(inf)).error() == IndicatorError::NotEnoughData);

    // An empty batch and batches with mismatched lengths fail, and the copy kept beforehand shows
    // that the state is unchanged.
    auto st = pivotpoint::indicator(in3(h3, l3, c3), opt(3.0)).value().second;
    const auto kept = st;
    Series empty, one{1}, two{1, 2};
    CHECK(st.batch_indicator(in3(empty, empty, empty)).error() == IndicatorError::NotEnoughData);
    CHECK(st.batch_indicator(in3(one, two, one)).error() == IndicatorError::InvalidInputs);
    CHECK(st.batch_indicator(in3(one, one, two)).error() == IndicatorError::InvalidInputs);
    CHECK(st.high == kept.high && st.low == kept.low && st.close == kept.close);
}

TEST(pivotpoint_period_one) {
    Series h{10, 12}, l{9, 11}, c{9.5, 11.5};
    // With period 1 no bars are kept, and the output is the levels of the last bar alone.
    auto r = pivotpoint::indicator(in3(h, l, c), opt(1.0));
    REQUIRE(r.ok());
    auto st = r.value().second;
    CHECK(st.high.empty() && st.low.empty() && st.close.empty());
    auto last = pivotpoint::process(Slice(h).last(1), Slice(l).last(1), Slice(c).last(1), 1);
    CHECK(same_bits(r.value().first[0], last[0]));

    Series h3{1, 2, 30}, l3{0.5, 1, 20}, c3{0.7, 1.5, 25};
    auto b = st.batch_indicator(in3(h3, l3, c3));
    REQUIRE(b.ok());
    // pp = (25 + 50) / 3 = 25, range 10.
    CHECK(b.value()[0] == (Series{10, 15, 20, 25, 30, 35, 40}));
    // Of the three batch bars only the last is used, and the state stays empty.
    CHECK(st.high.empty());
}

TEST(pivotpoint_restored_state_checks) {
    // Period 3 needs two stored values in each series; each length mismatch is named by its
    // series.
    pivotpoint::IndicatorState ok{{1, 2}, {0, 1}, {0.5, 1.5}, 3};
    CHECK_EQ(verdict(ok), std::string("usable"));
    pivotpoint::IndicatorState zero{{}, {}, {}, 0};
    CHECK_EQ(verdict(zero), std::string("invalid value: integer `0`, expected period >= 1"));
    pivotpoint::IndicatorState badlow{{1, 2}, {0}, {0.5, 1.5}, 3};
    CHECK_EQ(verdict(badlow), std::string("invalid length 1, expected low with 2 elements"));
    pivotpoint::IndicatorState badclose{{1, 2}, {0, 1}, {0.5, 1.5, 2}, 3};
    CHECK_EQ(verdict(badclose), std::string("invalid length 3, expected close with 2 elements"));

    Series one{1};
    // A refused batch leaves the stored lows as they were.
    CHECK(badlow.batch_indicator(in3(one, one, one)).error() == IndicatorError::InvalidIndicatorState);
    CHECK(badlow.low == (Series{0}));
    CHECK(zero.batch_indicator(in3(one, one, one)).error() == IndicatorError::InvalidIndicatorState);
}

// ---------------------------------------------------------------- min_data

TEST(min_data_is_exact) {
    // MinLen is wide enough to hold 2^64, so period + 1 at the largest period does not wrap.
    const math::MinLen two64 = math::widen(math::u64_max) + 1;
    struct Case {
        double period;
        math::MinLen plus_one;  // sma, ema, wma, wilders
        math::MinLen pivot;
    };
    // Truncated periods give p + 1 for the four averages and p for the pivot. Invalid periods
    // (0.5, -2, NaN) count as p = 0, and infinite or 2^64 periods saturate p to the largest 64-bit
    // value.
    const Case cases[] = {
        {3.0, 4, 3},     {21.0, 22, 21}, {2.9, 3, 2},      {0.5, 1, 0},
        {-2.0, 1, 0},    {qnan, 1, 0},    {inf, two64, math::u64_max},
        {18446744073709551616.0, two64, math::u64_max},
    };
    for (const Case& c : cases) {
        CHECK(sma::Options::min_data(opt(c.period)) == c.plus_one);
        CHECK(ema::Options::min_data(opt(c.period)) == c.plus_one);
        CHECK(wma::Options::min_data(opt(c.period)) == c.plus_one);
        CHECK(wilders::Options::min_data(opt(c.period)) == c.plus_one);
        CHECK(pivotpoint::Options::min_data(opt(c.period)) == c.pivot);
    }
}

// ---------------------------------------------------------------- saved states

namespace mavg_test {

// The refusal text of reading `text` as T, or "read" when it is accepted.
template <class T>
std::string read_error(std::string_view text) {
    // from_json yields either the state or a message string.
    auto r = json::from_json<T>(text);
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("read");
}

}  // namespace mavg_test

TEST(state_json_written_forms) {
    Series x{1, 2, 3, 4, 5};
    // Doubles are always written with a fractional part (3.0) and in the shortest form that reads
    // back the same bits; fields appear in declaration order.
    CHECK_EQ(json::to_json(sma::indicator(in1(x), opt(3.0)).value().second),
             std::string(R"({"real":[3.0,4.0,5.0],"multiplier":0.3333333333333333,"sum":12.0,"period":3})"));
    CHECK_EQ(json::to_json(ema::indicator(in1(x), opt(3.0)).value().second),
             std::string(R"({"multipliers":[0.5,0.5],"ema":4.0625})"));
    CHECK_EQ(json::to_json(wma::indicator(in1(x), opt(3.0)).value().second),
             std::string(R"({"real":[3.0,4.0,5.0],"multipliers":[0.3333333333333333,6.0,3.0],)"
                         R"("state":{"sum":12.0,"weighted_sum":26.0},"period":3})"));
    CHECK_EQ(json::to_json(wilders::IndicatorState{wilders::multipliers_for(5), 101.25}),
             std::string(R"({"multipliers":[0.8,0.19999999999999996],"wilders":101.25})"));
    Series h{10, 12, 11, 11.5}, l{9.5, 9, 10, 10.5}, c{10, 11, 10.5, 12};
    CHECK_EQ(json::to_json(pivotpoint::indicator(in3(h, l, c), opt(3.0)).value().second),
             std::string(R"({"high":[11.0,11.5],"low":[10.0,10.5],"close":[10.5,12.0],"period":3})"));
    // A non-finite running value is written as null and cannot be read back.
    Series withnan{1, qnan, 3};
    // Period 1 over 1, NaN, 3: the window holds only 3.0, but the NaN stays in the sum, which is
    // written as null and then refused when read.
    auto s = json::to_json(sma::indicator(in1(withnan), opt(1.0)).value().second);
    CHECK_EQ(s, std::string(R"({"real":[3.0],"multiplier":1.0,"sum":null,"period":1})"));
    CHECK(read_error<sma::IndicatorState>(s).starts_with("invalid type: null, expected f64"));
}

TEST(saved_states_continue_identically) {
    const Series x = wobble(60);
    const Series head = slice(x, 0, 31), tail = slice(x, 31, 60);
    // Each state must survive writing and reading with identical text. The original and the
    // restored state must then give the same bits over the remaining 29 values.
    auto check_roundtrip = [&](auto r, auto sel) {
        REQUIRE(r.ok());
        auto& st = r.value().second;
        using S = std::decay_t<decltype(st)>;
        auto back = json::from_json<S>(json::to_json(st));
        REQUIRE(std::holds_alternative<S>(back));
        auto& restored = std::get<S>(back);
        CHECK_EQ(json::to_json(restored), json::to_json(st));
        auto a = st.batch_indicator(in1(tail), sel);
        auto b = restored.batch_indicator(in1(tail), sel);
        REQUIRE(a.ok() && b.ok());
        for (std::size_t k = 0; k < a.value().size(); ++k) CHECK(same_bits(a.value()[k], b.value()[k]));
    };
    check_roundtrip(sma::indicator(in1(head), opt(7.0)), common::OptionalOutputs{});
    check_roundtrip(ema::indicator(in1(head), opt(7.0)), common::OptionalOutputs{});
    check_roundtrip(wilders::indicator(in1(head), opt(7.0)), common::OptionalOutputs{});
    check_roundtrip(wma::indicator(in1(head), opt(7.0)), with_sma);
}

TEST(state_readers_accept_both_forms) {
    // Accepted forms: an object, a positional array, and an object with its fields reordered and
    // an unknown field ignored.
    auto a = json::from_json<ema::IndicatorState>(R"({"multipliers":[0.5,0.5],"ema":2.25})");
    auto b = json::from_json<ema::IndicatorState>(R"([[0.5,0.5],2.25])");
    auto c = json::from_json<ema::IndicatorState>(R"({"ema":2.25,"x":{"y":[1,2]},"multipliers":[0.5,0.5]})");
    for (auto* r : {&a, &b, &c}) {
        REQUIRE(std::holds_alternative<ema::IndicatorState>(*r));
        CHECK_BITS(std::get<ema::IndicatorState>(*r).ema, 2.25);
        CHECK_BITS(std::get<ema::IndicatorState>(*r).multipliers[1], 0.5);
    }
    // The nested running sums of WMA may come in array form on their own.
    auto w = json::from_json<wma::IndicatorState>(R"({"real":[1,2],"multipliers":[0.5,3,2],"state":[3.0,5.0],"period":2})");
    REQUIRE(std::holds_alternative<wma::IndicatorState>(w));
    CHECK_BITS(std::get<wma::IndicatorState>(w).state.weighted_sum, 5.0);
}

TEST(state_reader_messages) {
    struct Case {
        std::string_view text;
        std::string (*read)(std::string_view);
        std::string_view message;
    };
    const Case cases[] = {
        {R"({"multipliers":[0.5,0.5]})", read_error<ema::IndicatorState>, "missing field `ema` at line 1 column 25"},
        {R"({"ema":1,"ema":2,"multipliers":[0.5,0.5]})", read_error<ema::IndicatorState>, "duplicate field `ema`"},
        {R"([[0.5,0.5]])", read_error<ema::IndicatorState>,
         "invalid length 1, expected struct IndicatorState with 2 elements"},
        {R"([[0.5,0.5],2.25,7])", read_error<ema::IndicatorState>, "trailing characters"},
        {R"({"multipliers":[0.5,0.5],"ema":1})", read_error<wilders::IndicatorState>, "missing field `wilders`"},
        {R"({"multipliers":[0.5],"wilders":1})", read_error<wilders::IndicatorState>,
         "invalid length 1, expected a tuple of size 2"},
        {R"({"real":[],"multiplier":1,"sum":0,"period":-3})", read_error<sma::IndicatorState>,
         "invalid value: integer `-3`, expected usize"},
        {R"({"real":[],"multiplier":1,"sum":0,"period":3.5})", read_error<sma::IndicatorState>,
         "invalid type: floating point `3.5`, expected usize"},
        {"null", read_error<sma::IndicatorState>, "invalid type: null, expected struct IndicatorState at line 1 column 4"},
        {R"([[1],[1],{"sum":1}])", read_error<wma::IndicatorState>, "invalid length 1, expected a tuple of size 3"},
        {R"([[1],[1,1,1],{"sum":1},1])", read_error<wma::IndicatorState>, "missing field `weighted_sum`"},
        {R"([[1],[1,1,1],[1]])", read_error<wma::IndicatorState>, "invalid length 1, expected struct State with 2 elements"},
        {R"([[],[],[]])", read_error<pivotpoint::IndicatorState>,
         "invalid length 3, expected struct IndicatorState with 4 elements"},
    };
    // Only a prefix is compared, so text after the message, such as a position, need not be
    // listed.
    for (const Case& c : cases) {
        const std::string got = c.read(c.text);
        if (!got.starts_with(c.message)) check::fail(__FILE__, __LINE__, std::string(c.text) + " -> " + got);
    }
}

TEST(restored_states_are_checked_before_use) {
    // The reader itself relates no field to another; the check after it
    // refuses windows that do not match their period.
    CHECK_EQ(read_error<sma::IndicatorState>(R"({"real":[],"multiplier":1,"sum":0,"period":3})"),
             std::string("invalid length 0, expected real with 3 elements"));
    CHECK_EQ(read_error<sma::IndicatorState>(R"({"real":[],"multiplier":1,"sum":0,"period":0})"),
             std::string("invalid value: integer `0`, expected period >= 1"));
    CHECK_EQ(read_error<sma::IndicatorState>(R"({"real":[1,2],"multiplier":7,"sum":-4,"period":2})"),
             std::string("invalid value: floating point `7.0`, expected multiplier equal to 0.5"));
    // The sum is not checked, so -4 is read; only the multiplier of 0.5 has to match period 2.
    CHECK_EQ(read_error<sma::IndicatorState>(R"({"real":[1,2],"multiplier":0.5,"sum":-4,"period":2})"),
             std::string("read"));
    CHECK_EQ(read_error<wma::IndicatorState>(R"({"real":[1,2,3],"multipliers":[1,1,1],"state":[0,0],"period":2})"),
             std::string("invalid length 3, expected real with 2 elements"));
    CHECK_EQ(read_error<pivotpoint::IndicatorState>(R"({"high":[1,2],"low":[1,2],"close":[1],"period":3})"),
             std::string("invalid length 1, expected close with 2 elements"));
    // With period 1, empty windows are the expected length and read.
    CHECK_EQ(read_error<pivotpoint::IndicatorState>(R"({"high":[],"low":[],"close":[],"period":1})"),
             std::string("read"));
    // The first EMA multiplier must lie in (0, 1]. With 0.5 as the first, the second must be
    // exactly 0.5.
    CHECK_EQ(read_error<ema::IndicatorState>(R"({"multipliers":[3,-2],"ema":1})"),
             std::string("invalid value: floating point `3.0`, expected multipliers[0] in (0.0, 1.0]"));
    CHECK_EQ(read_error<ema::IndicatorState>(R"({"multipliers":[0.5,0.25],"ema":1})"),
             std::string("invalid value: floating point `0.25`, expected multipliers[1] equal to 0.5"));
}
