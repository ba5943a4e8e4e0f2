// True range, ATR and NATR: the ATR record's seed in both forms, the Wilder
// update, the saved texts, the lane true-range rule, and the lane paths
// beside the single-series ones.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "core/internal_error.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/natr/natr.hpp"
#include "indicators/natr/natr_lanes.hpp"
#include "indicators/tr/tr.hpp"
#include "indicators/tr/tr_lanes.hpp"
#include "json/json.hpp"
#include "kernels/true_range.hpp"
#include "series.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;

namespace true_range_test {

using Series = std::vector<double>;
// A quiet NaN placed in highs, lows, closes or periods to follow how each rule treats a missing
// value.
const double qnan = std::numeric_limits<double>::quiet_NaN();
// Option values that spans in arrays of option sets point at (a span of a
// temporary would dangle).
const double half = 0.5, two = 2.0, four = 4.0, five_ = 5.0, ten = 10.0, forty = 40.0;
// Infinity serves as a period too large for any series and as a non-finite record value whose JSON
// form is null.
const double inf = std::numeric_limits<double>::infinity();

// Builds the three inputs (high, low, close) as slices over the given vectors, so the vectors must
// outlive every call that reads the result.
common::Inputs<3> in3(const Series& h, const Series& l, const Series& c) { return {Slice(h), Slice(l), Slice(c)}; }
using check::opt;
using check::same_bits_all;

// The five bars of the worked example: true ranges 2 (bar 0), 3, 1, 3, 1.5.
const Series H{10, 12, 11, 13, 12.5};
// Lows of the worked example; with H they give high - low of 2, 3, 1, 3 and 1.5.
const Series L{8, 9, 10, 10, 11};
// Closes of the worked example; each bar's previous close is the entry before it, so bar 3 (13,
// 10) after a close of 10.5 still has range 3, while bar 4 (12.5, 11) after 12 has 1.5.
const Series C{9, 11, 10.5, 12, 11};

// Selection flags for the optional outputs, read by position: a single true selects the first
// optional output only.
const bool yes[] = {true};
// Selects the second optional output alone, which for NATR is the true-range series.
const bool no_yes[] = {false, true};
// Selects both optional outputs; NATR then returns three series (natr, atr, tr).
const bool yes_yes[] = {true, true};
// Wraps a flag array as the optional-output selection; the arrays above have static storage, so
// the span stays valid.
common::OptionalOutputs sel(std::span<const bool> s) { return common::OptionalOutputs{s}; }

// Bars with low <= high and a drift, long enough for every path.
struct Bars {
    // One value per bar in each of high, low and close, all the same length.
    Series h, l, c;
};
// Builds n bars around a slow sine with a small upward drift; `phase` shifts the pattern so each
// asset differs.
Bars bars(std::size_t n, double phase) {
    // Filled by push_back, so each series ends up with exactly n entries.
    Bars b;
    for (std::size_t i = 0; i < n; ++i) {
        // Midpoint of bar i: a swing of 20 around 100 plus a drift of 0.01 per bar.
        const double mid = 100.0 + 20.0 * std::sin(0.31 * double(i) + phase) + 0.01 * double(i);
        // Half the bar's width, between 0.1 and 0.9, so high is always strictly above low.
        const double half = 0.5 + 0.4 * std::cos(1.7 * double(i) + phase);
        // High sits half a width above the midpoint.
        b.h.push_back(mid + half);
        // Low sits the same distance below it.
        b.l.push_back(mid - half);
        // The close stays within 0.3 of the half width from the midpoint, so it always lies
        // between low and high.
        b.c.push_back(mid + 0.3 * half * std::sin(2.3 * double(i)));
    }
    // Returned by value; callers build Inputs over its vectors, so the Bars object must live as
    // long as those Inputs.
    return b;
}

}  // namespace true_range_test

using namespace true_range_test;

// ---------------------------------------------------------------- the record

TEST(atr_true_range_rule) {
    // Bar 0 of the worked example: high - low = 2, and the previous-close distances |10 - 9| and
    // |8 - 9| are each 1.
    CHECK_BITS(atr::true_range(10, 8, 9), 2.0);
    // Bar 3: high - low = 3 beats |13 - 10.5| = 2.5 and |10 - 10.5| = 0.5.
    CHECK_BITS(atr::true_range(13, 10, 10.5), 3.0);
    CHECK_BITS(atr::true_range(12, 10, 15), 5.0);  // |low - pc| wins
    CHECK_BITS(atr::true_range(1, 3, 2), 1.0);     // high below low: the larger distance beats -2
    // A NaN previous close leaves high - low alone, the rule bar 0 of any series also uses.
    CHECK_BITS(atr::true_range(10, 8, qnan), 2.0);
    // A NaN high is not ignored as the previous close is: the result is NaN.
    CHECK(std::isnan(atr::true_range(qnan, 8, 9)));
    CHECK(std::isnan(atr::true_range(10, qnan, 9)));
}

// Seeds the record over the first `period` bars: the sum form adds their true ranges (2 + 3 + 1 =
// 6), the mean form divides by the period (6 / 3 = 2), and both keep the close of the last seeded
// bar.
TEST(atr_seed_in_both_forms) {
    Series tr(4, -1.0);
    // The sum form also writes the true ranges of bars 1 to period - 1 into the front of tr; the
    // entries after them keep their -1.
    const atr::State sum = atr::State::init_state(H, L, C, 3, tr, true);
    CHECK_BITS(sum.atr, 6.0);
    CHECK_BITS(sum.prev_close, 10.5);
    CHECK(tr == (Series{3, 1, -1, -1}));
    // An empty tr span is accepted when none is wanted.
    const atr::State mean = atr::State::init_state(H, L, C, 3, {}, false);
    CHECK_BITS(mean.atr, 2.0);
    CHECK_BITS(mean.prev_close, 10.5);

    // Period 1: bar 0 alone, tr untouched.
    Series untouched(2, -1.0);
    // With period 1 only bar 0 is seeded, so no range needs a previous close and nothing is
    // written to tr.
    const atr::State one = atr::State::init_state(H, L, C, 1, untouched, false);
    CHECK_BITS(one.atr, 2.0);
    CHECK_BITS(one.prev_close, 9.0);
    CHECK(untouched == (Series{-1, -1}));

    // A NaN close makes the next bar's range its high - low; a NaN high
    // makes the seed NaN.
    Series c2 = C;
    c2[0] = qnan;
    // Bar 1 then counts 12 - 9 = 3, since its previous close is NaN, and bar 0 counts 2, giving 5.
    CHECK_BITS(atr::State::init_state(H, L, c2, 2, {}, true).atr, 2.0 + 3.0);
    Series h2 = H;
    h2[1] = qnan;
    CHECK(std::isnan(atr::State::init_state(h2, L, C, 3, {}, false).atr));
}

// Each call breaks one precondition: empty input, period 0, a close series shorter than the
// period, or a tr span too short for the period - 1 ranges it must hold.
TEST(atr_seed_preconditions_are_internal_errors) {
    const Series empty;
    Series short_tr(1);
    CHECK_THROWS_AS(atr::State::init_state(empty, L, C, 1, {}, false), InternalError);
    CHECK_THROWS_AS(atr::State::init_state(H, L, C, 0, {}, false), InternalError);
    CHECK_THROWS_AS(atr::State::init_state(H, L, Series{1, 2}, 3, {}, false), InternalError);
    CHECK_THROWS_AS(atr::State::init_state(H, L, C, 3, short_tr, false), InternalError);
}

// The update is prev * m[0] + m[1] * tr; the pinned second multiplier for 14 equals 1 minus the
// first, not 1/14.
TEST(atr_wilder_update_and_multipliers) {
    const atr::Multipliers m14 = atr::multipliers_for(14);
    CHECK_BITS(m14[0], 0.9285714285714286);
    CHECK_BITS(m14[1], 0.0714285714285714);  // not 1/14 = 0.07142857142857142
    // Period 1 gives multipliers 0 and 1, so each step replaces the value by the new true range: 7
    // * 0 + 1 * 2.5 = 2.5.
    const atr::Multipliers m1 = atr::multipliers_for(1);
    CHECK_BITS(m1[0], 0.0);
    CHECK_BITS(m1[1], 1.0);
    CHECK_BITS(atr::wilder_step(7.0, m1[0], m1[1], 2.5), 2.5);
    // The zero multiplier does not clear an infinite previous value, since 0 * inf is NaN.
    CHECK(std::isnan(atr::wilder_step(inf, m1[0], m1[1], 2.5)));  // 0 * inf
    CHECK(std::isnan(atr::wilder_step(qnan, m14[0], m14[1], 2.5)));
}

// Saves the record as an object with fields atr and prev_close, keeping every bit, including a
// negative zero.
TEST(atr_record_json) {
    const atr::State s{2.0555555555555554, -0.0};
    CHECK_EQ(json::to_json(s), std::string(R"({"atr":2.0555555555555554,"prev_close":-0.0})"));
    auto back = json::from_json<atr::State>(json::to_json(s));
    REQUIRE(back.index() == 0);
    CHECK_BITS(std::get<0>(back).atr, s.atr);
    CHECK_BITS(std::get<0>(back).prev_close, -0.0);
    // An array of two numbers is read in field order, and an integer such as 2 is accepted as a
    // double.
    auto arr = json::from_json<atr::State>("[1.5, 2]");
    REQUIRE(arr.index() == 0);
    CHECK_BITS(std::get<0>(arr).atr, 1.5);
    CHECK_BITS(std::get<0>(arr).prev_close, 2.0);
    // Non-finite values are written as null, which the reader then refuses.
    CHECK_EQ(json::to_json(atr::State{qnan, inf}), std::string(R"({"atr":null,"prev_close":null})"));

    struct Case {
        const char* text;
        const char* message;
    };
    // Each refused text must produce an error that starts with the given message.
    const Case refused[] = {
        {R"({"atr":null,"prev_close":1.0})", "invalid type: null, expected f64"},
        {R"({"atr":1.0})", "missing field `prev_close`"},
        {R"({"atr":1.0,"atr":2.0,"prev_close":1.0})", "duplicate field `atr`"},
        {"[1.0]", "invalid length 1, expected struct State with 2 elements"},
        {"[1.0,2.0,3.0]", "trailing characters"},
        {"7", "invalid type: integer `7`, expected struct State"},
    };
    for (const Case& c : refused) {
        auto r = json::from_json<atr::State>(c.text);
        REQUIRE(r.index() == 1);
        // rfind(message, 0) == 0 checks that the message is a prefix of the error.
        CHECK_EQ(std::get<1>(r).rfind(c.message, 0), 0u);
    }
    // Unknown fields, nested values included, are skipped, and fields may come in any order.
    auto skipped = json::from_json<atr::State>(R"({"x":[1,{}],"prev_close":3.0,"atr":4.0})");
    REQUIRE(skipped.index() == 0);
    CHECK_BITS(std::get<0>(skipped).atr, 4.0);
}

// ---------------------------------------------------------------- ATR and NATR

TEST(atr_worked_example_and_saved_text) {
    // Period 3 over the five bars: the mean seed 2 at bar 2, then bar 3 gives 2 * 2/3 + 3/3 =
    // 2.333..., bar 4 gives 2.333... * 2/3 + 1.5/3 = 2.0555....
    auto r = atr::indicator(in3(H, L, C), opt(3.0), sel(yes));
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    // The main ATR series plus the selected tr series, whose four entries are bars 1 to 4.
    REQUIRE(out.size() == 2);
    CHECK(same_bits_all(out[0], Series{2.333333333333333, 2.0555555555555554}));
    CHECK(same_bits_all(out[1], Series{3.0, 1.0, 3.0, 1.5}));
    // The saved state holds the record after bar 4 (close 11) and the multipliers for 3;
    // 0.33333333333333337 is 1 minus 0.6666666666666666.
    CHECK_EQ(json::to_json(st), std::string(R"({"state":{"atr":2.0555555555555554,"prev_close":11.0},)"
                                            R"("multipliers":[0.6666666666666666,0.33333333333333337]})"));
    // Continuing by one bar: pc 11, tr = max(1, |11 - 11|, |10 - 11|) = 1.
    auto b = st.batch_indicator(in3(Series{11}, Series{10}, Series{10.5}), sel(yes));
    REQUIRE(b.ok());
    CHECK_EQ(b.value()[1].size(), 1u);
    CHECK_BITS(b.value()[1][0], 1.0);
    // The new ATR value must equal one Wilder step from the saved value using the saved
    // multipliers.
    CHECK_BITS(b.value()[0][0], atr::wilder_step(2.0555555555555554, 0.6666666666666666, 0.33333333333333337, 1.0));
    // batch_indicator updates the state in place, so prev_close is now the last close read, 10.5.
    CHECK_BITS(st.state.prev_close, 10.5);

    // The state also reads as nested arrays: the record first, then the two multipliers.
    auto back = json::from_json<atr::IndicatorState>(
        R"([[2.0,10.5],[0.5,0.5]])");
    REQUIRE(back.index() == 0);
    CHECK_BITS(std::get<0>(back).multipliers[1], 0.5);
    auto bad = json::from_json<atr::IndicatorState>(R"({"state":{"atr":1.0,"prev_close":1.0},"multipliers":[1.0]})");
    REQUIRE(bad.index() == 1);
    CHECK_EQ(std::get<1>(bad).rfind("invalid length 1, expected a tuple of size 2", 0), 0u);
    auto short_arr = json::from_json<atr::IndicatorState>("[[1.0,1.0]]");
    REQUIRE(short_arr.index() == 1);
    CHECK_EQ(std::get<1>(short_arr).rfind("invalid length 1, expected struct IndicatorState with 2 elements", 0), 0u);
}

// Output lengths follow from the period: ATR values begin at bar p, and tr values at bar 1.
TEST(atr_lengths_periods_and_errors) {
    // n = p + 1: one value; tr holds n - 1.
    auto r = atr::indicator(in3(Series(H.begin(), H.begin() + 4), Series(L.begin(), L.begin() + 4),
                                Series(C.begin(), C.begin() + 4)),
                            opt(3.0), sel(yes));
    REQUIRE(r.ok());
    CHECK_EQ(r.value().first[0].size(), 1u);
    CHECK_EQ(r.value().first[1].size(), 3u);
    // Period 1.9 runs as 1: every value is that bar's true range.
    auto one = atr::indicator(in3(H, L, C), opt(1.9));
    REQUIRE(one.ok());
    CHECK(same_bits_all(one.value().first[0], Series{3, 1, 3, 1.5}));
    CHECK(one.value().first[1].empty());

    const double bad[] = {0.5, 0.0, -3.0, qnan, -inf};
    // Periods below 1 after truncation, NaN and negative infinity are all refused as invalid
    // options.
    for (double p : bad) CHECK(atr::indicator(in3(H, L, C), opt(p)).error() == IndicatorError::InvalidOptions);
    // Huge periods need more bars than can exist: never a wrapped minimum.
    for (double p : {inf, 1.8446744073709552e19, 1e300, 1e10})
        CHECK(atr::indicator(in3(H, L, C), opt(p)).error() == IndicatorError::NotEnoughData);
    // Period 14 needs 15 bars and only 5 are given.
    CHECK(atr::indicator(in3(H, L, C), opt(14.0)).error() == IndicatorError::NotEnoughData);
    // The close series has 2 values against 5 for high and low.
    CHECK(atr::indicator(in3(H, L, Series{1, 2}), opt(2.0)).error() == IndicatorError::InvalidInputs);
    // No option values at all counts as invalid options.
    CHECK(atr::indicator(in3(H, L, C), {}).error() == IndicatorError::InvalidOptions);

    // Takes the state out of the temporary result so later calls can update it.
    auto st = std::move(atr::indicator(in3(H, L, C), opt(3.0)).value().second);
    const std::string before = json::to_json(st);
    const Series e;
    // An empty batch is refused as not enough data.
    CHECK(st.batch_indicator(in3(e, e, e)).error() == IndicatorError::NotEnoughData);
    CHECK(st.batch_indicator(in3(H, L, Series{1})).error() == IndicatorError::InvalidInputs);
    // After the two refused batches the saved text is unchanged, so a failing batch does not touch
    // the state.
    CHECK_EQ(json::to_json(st), before);

    // min_data is period + 1, and 14.7 truncates to 14.
    CHECK(atr::Options::min_data(opt(14.0)) == 15);
    CHECK(atr::Options::min_data(opt(14.7)) == 15);
    // Periods that parse as invalid still report a minimum of 1, so the options check decides
    // those cases.
    CHECK(atr::Options::min_data(opt(-3.0)) == 1);
    CHECK(atr::Options::min_data(opt(qnan)) == 1);
    // For an infinite period the sum wraps to 0, yet indicator still answers NotEnoughData for it.
    CHECK(atr::Options::min_data(opt(inf)) == 0);  // the wrapped sum, as documented
}

// Computes each series whole, then as a head plus a batch run from the head's state, and requires
// both outputs to match bit for bit.
TEST(atr_split_runs_continue_bit_for_bit) {
    const Bars b = bars(300, 0.2);
    for (double p : {1.0, 2.0, 14.0, 29.5}) {
        auto whole = atr::indicator(in3(b.h, b.l, b.c), opt(p), sel(yes));
        REQUIRE(whole.ok());
        // The period as the code truncates it; 29.5 becomes 29.
        const std::size_t P = static_cast<std::size_t>(p);
        // P + 1 is the shortest head indicator accepts, and 299 leaves a one-bar tail.
        for (std::size_t cut : {P + 1, P + 2, std::size_t(77), std::size_t(299)}) {
            auto head = atr::indicator(in3(Series(b.h.begin(), b.h.begin() + cut), Series(b.l.begin(), b.l.begin() + cut),
                                           Series(b.c.begin(), b.c.begin() + cut)),
                                       opt(p), sel(yes));
            REQUIRE(head.ok());
            auto tail = head.value().second.batch_indicator(
                in3(Series(b.h.begin() + cut, b.h.end()), Series(b.l.begin() + cut, b.l.end()),
                    Series(b.c.begin() + cut, b.c.end())),
                sel(yes));
            REQUIRE(tail.ok());
            for (int k = 0; k < 2; ++k) {
                Series joined(head.value().first[k].begin(), head.value().first[k].end());
                joined.insert(joined.end(), tail.value()[k].begin(), tail.value()[k].end());
                CHECK(same_bits_all(joined, whole.value().first[k]));
            }
            // After the tail batch, the head's state must save the same text as the state from the
            // whole run.
            CHECK_EQ(json::to_json(head.value().second), json::to_json(whole.value().second));
        }
    }
}

// NATR is ATR divided by the close times 100: 2.333... / 12 * 100 = 19.444..., and 2.0555... / 11
// * 100 = 18.6868....
TEST(natr_worked_example_and_selection) {
    auto r = natr::indicator(in3(H, L, C), opt(3.0), sel(yes_yes));
    REQUIRE(r.ok());
    auto& [out, st] = r.value();
    REQUIRE(out.size() == 3);
    CHECK(same_bits_all(out[0], Series{19.444444444444443, 18.686868686868685}));
    CHECK(same_bits_all(out[1], Series{2.333333333333333, 2.0555555555555554}));
    CHECK(same_bits_all(out[2], Series{3.0, 1.0, 3.0, 1.5}));
    CHECK_EQ(json::to_json(st), std::string(R"({"state":{"atr":2.0555555555555554,"prev_close":11.0},)"
                                            R"("multipliers":[0.6666666666666666,0.33333333333333337]})"));

    // One entry selects atr, never tr; [false, true] selects tr alone.
    auto a = natr::indicator(in3(H, L, C), opt(3.0), sel(yes));
    CHECK(a.value().first[1].size() == 2 && a.value().first[2].empty());
    auto t = natr::indicator(in3(H, L, C), opt(3.0), sel(no_yes));
    CHECK(t.value().first[1].empty() && t.value().first[2].size() == 4);
    auto none = natr::indicator(in3(H, L, C), opt(3.0));
    CHECK(none.value().first[1].empty() && none.value().first[2].empty());
    // A state moved from a result whose optional outputs were not selected can still select tr for
    // a batch.
    auto b = std::move(none.value().second).batch_indicator(in3(Series{11}, Series{10}, Series{10.5}), sel(no_yes));
    REQUIRE(b.ok());
    CHECK(b.value()[1].empty());
    CHECK(same_bits_all(b.value()[2], Series{1.0}));

    CHECK(natr::Options::min_data(opt(14.0)) == 15);
    // For an infinite period NATR's minimum length is 2^64 in the wider MinLen type, where ATR's
    // wraps to 0.
    CHECK(natr::Options::min_data(opt(inf)) == (math::MinLen(1) << 64));
    for (double p : {0.5, qnan})
        CHECK(natr::indicator(in3(H, L, C), opt(p)).error() == IndicatorError::InvalidOptions);
    // Infinity is refused as not enough data, not as invalid options.
    CHECK(natr::indicator(in3(H, L, C), opt(inf)).error() == IndicatorError::NotEnoughData);
}

// NATR output j belongs to bar j + 14, so it is compared with the ATR value divided by that bar's
// close.
TEST(natr_is_atr_over_close_bit_for_bit) {
    Bars b = bars(200, 1.1);
    // Dividing by that zero close gives infinity at output 50 - 14 only; the ATR record stays
    // finite.
    b.c[50] = 0.0;  // a zero close: non-finite at that bar only
    auto n = natr::indicator(in3(b.h, b.l, b.c), opt(14.0), sel(yes));
    auto a = atr::indicator(in3(b.h, b.l, b.c), opt(14.0));
    REQUIRE(n.ok() && a.ok());
    CHECK(same_bits_all(n.value().first[1], a.value().first[0]));
    for (std::size_t j = 0; j < a.value().first[0].size(); ++j)
        CHECK_BITS(n.value().first[0][j], (a.value().first[0][j] / b.c[j + 14]) * 100.0);
    CHECK(std::isinf(n.value().first[0][50 - 14]));
    CHECK(std::isfinite(n.value().first[0][51 - 14]));
}

// ---------------------------------------------------------------- TR

TEST(tr_worked_example_and_continuation) {
    // The first three bars of the worked example: tr begins at bar 1, giving 3 and 1.
    const Series h{10, 12, 11}, l{8, 9, 10}, c{9, 11, 10.5};
    auto r = tr::indicator(in3(h, l, c));
    REQUIRE(r.ok());
    CHECK(same_bits_all(r.value().first[0], Series{3, 1}));
    // The TR state keeps only the last close.
    CHECK_EQ(json::to_json(r.value().second), std::string(R"({"prev_close":10.5})"));
    auto b = r.value().second.batch_indicator(in3(Series{11}, Series{10}, Series{10}));
    REQUIRE(b.ok());
    CHECK(same_bits_all(b.value()[0], Series{1}));
    // The batch moves the saved close on to the batch's last close.
    CHECK_EQ(json::to_json(r.value().second), std::string(R"({"prev_close":10.0})"));

    // One bar leaves no range with a previous close.
    CHECK(tr::indicator(in3(Series{1}, Series{1}, Series{1})).error() == IndicatorError::NotEnoughData);
    // A series shorter than two bars is reported as NotEnoughData even though the lengths also
    // differ.
    CHECK(tr::indicator(in3(Series{1}, Series{1, 2}, Series{1})).error() == IndicatorError::NotEnoughData);
    // With every series at least two long, the mismatch shows as InvalidInputs.
    CHECK(tr::indicator(in3(Series{1, 2}, Series{1, 2}, Series{1})).error() == IndicatorError::InvalidInputs);
    const Series e;
    CHECK(r.value().second.batch_indicator(in3(e, e, e)).error() == IndicatorError::NotEnoughData);

    // The one-field state in array form needs exactly one element; none or two are refused.
    auto one = json::from_json<tr::IndicatorState>("[]");
    REQUIRE(one.index() == 1);
    CHECK_EQ(std::get<1>(one).rfind("invalid length 0, expected struct IndicatorState with 1 element", 0), 0u);
    auto two = json::from_json<tr::IndicatorState>("[1.0,2.0]");
    CHECK(two.index() == 1);
    auto arr = json::from_json<tr::IndicatorState>("[4.5]");
    REQUIRE(arr.index() == 0);
    CHECK_BITS(std::get<0>(arr).prev_close, 4.5);
}

// Output j is bar j + 1, so each value must equal the scalar rule on that bar with the close
// before it.
TEST(tr_many_bars_at_once_keep_the_scalar_rule) {
    // Every NaN placement and a high below its low, across vector boundaries.
    Series h, l, c;
    // Across 41 bars the modulo patterns scatter NaN highs, lows and closes at different periods.
    for (int i = 0; i < 41; ++i) {
        // Highs stay between 10 and 14, so a low of 20 below puts high below low.
        h.push_back(i % 7 == 3 ? qnan : 10.0 + i % 5);
        l.push_back(i % 11 == 4 ? qnan : (i % 9 == 2 ? 20.0 : 8.0 - i % 3));
        c.push_back(i % 6 == 1 ? qnan : 9.0 + (i % 4) * 0.75);
    }
    auto r = tr::indicator(in3(h, l, c));
    REQUIRE(r.ok());
    for (std::size_t j = 0; j + 1 < h.size(); ++j) CHECK_BITS(r.value().first[0][j], atr::true_range(h[j + 1], l[j + 1], c[j]));
}

// ---------------------------------------------------------------- lanes

TEST(atr_lane_true_range_rule) {
    // max(high, pc) - min(low, pc), each ignoring a NaN operand, on a double
    // and lane by lane on a pack.
    struct Case {
        // Inputs to the lane rule and the result it must give.
        double high, low, pc, tr;
    };
    // The cases where the lane rule and the single-series rule can differ: NaN operands, an
    // inverted bar, and a gap.
    const Case cases[] = {
        {qnan, 2.0, 5.0, 3.0},    // NaN high: pc - min(low, pc)
        {7.0, 4.0, qnan, 3.0},    // NaN pc: high - low
        {1.0, 3.0, 2.0, 0.0},     // high below low: 0, where one series gives 1
        {12.0, 10.0, 2.0, 10.0},  // a gap down to the previous close
    };
    namespace lp = kernels::lane_packs;
    // Each case is checked on one double and on a two-lane pack, whose second lane halves the low
    // so the lanes differ.
    for (const Case& c : cases) {
        CHECK_BITS(kernels::true_range::by_extremes(c.high, c.low, c.pc), c.tr);
        const lp::Pack<2> t = kernels::true_range::by_extremes(
            lp::broadcast<2>(c.high), lp::Pack<2>{c.low, 0.5 * c.low}, lp::broadcast<2>(c.pc));
        CHECK_BITS(lp::lane<2>(t, 0), c.tr);
        // The second lane must match the double rule on its own inputs, so lanes do not mix.
        CHECK_BITS(lp::lane<2>(t, 1), kernels::true_range::by_extremes(c.high, 0.5 * c.low, c.pc));
    }
}

// The lane paths must give the same bits and saved states as one call per asset or per option set.
TEST(atr_and_natr_lanes_match_single_series) {
    // Ragged assets, every lane count, both optional outputs.
    std::vector<Bars> all;
    // (i * 7) % 16 runs through 0 to 15 once each, since 7 and 16 share no factor, so the 16
    // lengths are distinct, from 40 to 235.
    for (std::size_t i = 0; i < 16; ++i) all.push_back(bars(40 + 13 * ((i * 7) % 16), 0.37 * double(i)));
    const double p = 14.0;
    std::array<common::Inputs<3>, 16> assets;
    for (std::size_t i = 0; i < 16; ++i) assets[i] = in3(all[i].h, all[i].l, all[i].c);
    // ATR over the 16 assets with tr selected; NATR below selects both optional outputs.
    auto ra = by_asset::atr::indicator_by_assets<16>(assets, opt(p), sel(yes));
    auto rn = by_asset::natr::indicator_by_assets<16>(assets, opt(p), sel(yes_yes));
    REQUIRE(ra.ok() && rn.ok());
    for (std::size_t i = 0; i < 16; ++i) {
        auto sa = atr::indicator(assets[i], opt(p), sel(yes));
        auto sn = natr::indicator(assets[i], opt(p), sel(yes_yes));
        for (int k = 0; k < 2; ++k) CHECK(same_bits_all(ra.value().first[i][k], sa.value().first[k]));
        for (int k = 0; k < 3; ++k) CHECK(same_bits_all(rn.value().first[i][k], sn.value().first[k]));
        CHECK_EQ(json::to_json(ra.value().second[i]), json::to_json(sa.value().second));
        CHECK_EQ(json::to_json(rn.value().second[i]), json::to_json(sn.value().second));
    }

    const Bars one = bars(120, 0.9);
    // Sixteen option sets with repeats, 2.9 truncating to 2, and 60 needing 61 of the 120 bars.
    const double periods[] = {20, 14, 5, 5, 1, 2.9, 60, 14, 3, 7, 8, 9, 10, 11, 12, 13};
    std::array<std::span<const double>, 16> sets;
    for (std::size_t k = 0; k < 16; ++k) sets[k] = opt(periods[k]);
    auto oa = by_option::atr::indicator_by_options<16>(in3(one.h, one.l, one.c), sets, sel(yes));
    // NATR over options selects tr alone, so its atr slot must come back empty as in the single
    // call.
    auto on = by_option::natr::indicator_by_options<16>(in3(one.h, one.l, one.c), sets, sel(no_yes));
    REQUIRE(oa.ok() && on.ok());
    for (std::size_t k = 0; k < 16; ++k) {
        auto sa = atr::indicator(in3(one.h, one.l, one.c), sets[k], sel(yes));
        auto sn = natr::indicator(in3(one.h, one.l, one.c), sets[k], sel(no_yes));
        for (int j = 0; j < 2; ++j) CHECK(same_bits_all(oa.value().first[k][j], sa.value().first[j]));
        for (int j = 0; j < 3; ++j) CHECK(same_bits_all(on.value().first[k][j], sn.value().first[j]));
        CHECK_EQ(json::to_json(oa.value().second[k]), json::to_json(sa.value().second));
    }
}

// With two lanes the by-asset path uses the lane rule, so a NaN high or an inverted bar yields a
// finite range where one series would not.
TEST(atr_lanes_keep_their_own_true_range_rule) {
    Bars b = bars(60, 0.1);
    // Bar 30's high is NaN, so the lane range is the previous close minus the smaller of low and
    // previous close.
    b.h[30] = qnan;                             // lanes: pc - min(low, pc)
    // At bar 40 the high falls below the low, and the lane rule yields max(high, pc) - min(low,
    // pc).
    std::swap(b.h[40], b.l[40]);                // high below low
    std::array<common::Inputs<3>, 2> assets{in3(b.h, b.l, b.c), in3(b.h, b.l, b.c)};
    auto r = by_asset::atr::indicator_by_assets<2>(assets, opt(5.0), sel(yes));
    REQUIRE(r.ok());
    // tr output index j is bar j + 1, so bar 30 is at 29 and bar 40 at 39.
    const auto& tr = r.value().first[0][1];
    CHECK_BITS(tr[29], b.c[29] - std::fmin(b.l[30], b.c[29]));
    CHECK_BITS(tr[39], std::fmax(b.h[40], b.c[39]) - std::fmin(b.l[40], b.c[39]));
    // The last lane ATR value stays finite past both bars.
    CHECK(std::isfinite(r.value().first[0][0].back()));
    // The single-series path gives NaN from the NaN high on.
    auto single = atr::indicator(assets[0], opt(5.0));
    // The single-series ATR turns NaN at the NaN high and stays NaN to the end.
    CHECK(std::isnan(single.value().first[0].back()));
    // Up to that bar the two agree.
    for (std::size_t j = 0; j + 5 < 30; ++j) CHECK_BITS(r.value().first[0][0][j], single.value().first[0][j]);
}

// Sets out which error wins when a call has more than one fault at once.
TEST(atr_lane_check_order) {
    const Bars b = bars(30, 0.0);
    // One bar short of the other series.
    const Series shorter(b.c.begin(), b.c.end() - 1);
    std::array<common::Inputs<3>, 2> assets{in3(b.h, b.l, b.c), in3(b.h, b.l, shorter)};
    // Lengths are tested before the period over assets and options...
    CHECK(by_asset::atr::indicator_by_assets<2>(assets, opt(0.5)).error() == IndicatorError::InvalidInputs);
    const Series e;
    std::array<common::Inputs<3>, 2> with_empty{in3(b.h, b.l, b.c), in3(e, e, e)};
    // The empty asset gives NotEnoughData ahead of the NaN period.
    CHECK(by_asset::natr::indicator_by_assets<2>(with_empty, opt(qnan)).error() == IndicatorError::NotEnoughData);
    std::array<std::span<const double>, 2> sets{opt(forty), opt(half)};
    // Period 40 needs 41 of the 30 bars, and that wins over the invalid 0.5.
    CHECK(by_option::atr::indicator_by_options<2>(in3(b.h, b.l, b.c), sets).error() == IndicatorError::NotEnoughData);
    const double nan_period = qnan;
    std::array<std::span<const double>, 2> nan_sets{opt(four), opt(nan_period)};
    // With enough data for period 4, the NaN period is reported as invalid options.
    CHECK(by_option::natr::indicator_by_options<2>(in3(b.h, b.l, b.c), nan_sets).error() ==
          IndicatorError::InvalidOptions);
    std::array<common::Inputs<3>, 2> fine{in3(b.h, b.l, b.c), in3(b.h, b.l, b.c)};
    // With sound inputs the NaN period is reported, while the infinite period below gives
    // NotEnoughData.
    CHECK(by_asset::atr::indicator_by_assets<2>(fine, opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(by_asset::atr::indicator_by_assets<2>(fine, opt(inf)).error() == IndicatorError::NotEnoughData);
    // ...and after them over one series.
    CHECK(atr::indicator(in3(e, e, e), opt(0.5)).error() == IndicatorError::InvalidOptions);
}

TEST(tr_over_assets_runs_each_series) {
    const Bars a = bars(10, 0.0), b = bars(3, 1.0), c = bars(2, 2.0), d = bars(1, 3.0);
    std::array<common::Inputs<3>, 4> ok{in3(a.h, a.l, a.c), in3(b.h, b.l, b.c), in3(a.h, a.l, a.c), in3(c.h, c.l, c.c)};
    auto r = by_asset::tr::indicator_by_assets<4>(ok, {});
    REQUIRE(r.ok());
    CHECK_EQ(r.value().first[0][0].size(), 9u);
    CHECK_EQ(r.value().first[1][0].size(), 2u);
    CHECK_EQ(r.value().first[3][0].size(), 1u);
    CHECK_BITS(r.value().second[1].prev_close, b.c.back());
    std::array<common::Inputs<3>, 4> bad{in3(a.h, a.l, a.c), in3(b.h, b.l, b.c), in3(a.h, a.l, a.c), in3(d.h, d.l, d.c)};
    CHECK(by_asset::tr::indicator_by_assets<4>(bad, {}).error() == IndicatorError::NotEnoughData);
}

// Feeds the prime mover four units whose records each hold their own ATR and previous close,
// starting at bar 10, and replays every unit by hand with the lane rule.
TEST(atr_option_lanes_with_different_previous_closes) {
    // Option sets of one series always share the previous close; the lanes
    // check that rather than assume it. Units whose records disagree (built
    // by hand here) each get their own true range.
    namespace rt = lanes::rt;
    const Bars b = bars(40, 0.6);
    const double periods[] = {3.0, 5.0, 4.0, 7.0};
    // The parsed params must live until drive returns, since each unit holds a pointer to its
    // entry.
    std::array<atr::Options::Params, 4> params;
    rt::PrimeMover<4, atr::State, atr::Options::Params> mover;
    std::array<atr::State, 4> start;
    for (std::size_t k = 0; k < 4; ++k) {
        params[k] = atr::Options::parse(opt(periods[k]));
        // Record k starts with ATR 1 + k and previous close 90 + 3k, so no two units share a
        // close.
        start[k] = atr::State{1.0 + double(k), 90.0 + 3.0 * double(k)};
        rt::Asset<atr::State, atr::Options::Params> a;
        a.inputs = {Slice(b.h), Slice(b.l), Slice(b.c)};
        // The ATR output has a slot for each of the 30 bars from 10 on.
        a.outputs.emplace_back(b.h.size() - 10);
        // The tr output has n - 1 slots, as in a full run where tr starts at bar 1.
        a.outputs.emplace_back(b.h.size() - 1);
        a.state = start[k];
        a.id = k;
        // Each unit starts reading at bar 10, after its record.
        a.in_pos = 10;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    // drive consumes the mover and returns each unit's outputs and final record in the order
    // added.
    auto res = std::move(mover).drive(lanes::detail::Driver<atr::AtrDriver, false>{});
    for (std::size_t k = 0; k < 4; ++k) {
        // Each unit against its own record, one bar at a time.
        double a = start[k].atr, pc = start[k].prev_close;
        // The multipliers for each unit's own period, as the params were parsed.
        const auto m = atr::multipliers_for(static_cast<std::uint64_t>(periods[k]));
        for (std::size_t t = 10; t < b.h.size(); ++t) {
            // The lane rule with this unit's previous close, which at bar 10 is its hand-made
            // close.
            const double tr = kernels::true_range::by_extremes(b.h[t], b.l[t], pc);
            a = atr::wilder_step(a, m[0], m[1], tr);
            pc = b.c[t];
            CHECK_BITS(res.outputs[k][0][t - 10], a);
            // tr sits p - 1 places after the ATR slot for the same bar, the offset between bar - 1
            // and bar - p in a full run.
            CHECK_BITS(res.outputs[k][1][t - 10 + static_cast<std::size_t>(periods[k]) - 1], tr);
        }
        // The final record holds the last ATR value and the series' last close.
        CHECK_BITS(res.states[k].atr, a);
        CHECK_BITS(res.states[k].prev_close, b.c.back());
    }
}
