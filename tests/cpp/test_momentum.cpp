// MOM, ROC and ROCR: worked examples, the division guard, saved texts, the
// checks on restored windows, and the multi-lane paths beside single runs.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "indicators/mom/mom.hpp"
#include "indicators/mom/mom_lanes.hpp"
#include "indicators/roc/roc.hpp"
#include "indicators/roc/roc_lanes.hpp"
#include "indicators/rocr/rocr.hpp"
#include "indicators/rocr/rocr_lanes.hpp"
#include "json/json.hpp"
#include "kernels/lag_window.hpp"
#include "series.hpp"

using namespace kelvox;
using namespace kelvox::indicators;

namespace momentum_test {

using Series = std::vector<double>;
// Quiet NaN, used both as a period the indicators must reject and as a data point in the
// division-guard series.
const double qnan = std::numeric_limits<double>::quiet_NaN();
// Option values that spans in arrays of option sets point at (a span of a
// temporary would dangle).
const double half = 0.5, two = 2.0, four = 4.0, five_ = 5.0, ten = 10.0, forty = 40.0;
// Infinity as a period passes the option check but is reported as NotEnoughData; as a data point
// it drives the infinite cases of the guard.
const double inf = std::numeric_limits<double>::infinity();
// 2^52 is the reciprocal of the double epsilon 2.220446049250313e-16, so a difference of 1 divided
// by that epsilon lands on it exactly.
const double two52 = 4503599627370496.0;
using check::in1;
using check::opt;
using check::same_bits_all;

// One true flag asks ROC for its optional second output, the momentum; the array sits at namespace
// scope because with_mom keeps a span over it.
const bool yes[] = {true};
common::OptionalOutputs with_mom{std::span<const bool>(yes)};

// Turns validate()'s optional error text into one string, with "usable" meaning no error, so each
// case can be compared with a single table column.
template <class S>
std::string verdict(const S& s) {
    auto v = s.validate();
    return v ? *v : std::string("usable");
}

// A sine of amplitude 9 around 50 plus a drift of 0.003 per step keeps every value positive and
// far above the epsilon guard; the phase gives each caller a different series of the same shape.
Series walk(std::size_t n, double phase) {
    Series x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 50.0 + 9.0 * std::sin(0.21 * double(i) + phase) + 0.003 * double(i);
    return x;
}

}  // namespace momentum_test

using namespace momentum_test;

// MOM subtracts the value period steps back, with the period truncated: 2.9 acts as 2, so
// {1,2,4,7,11} gives 4-1=3, 7-2=5 and 11-4=7.
TEST(mom_worked_example_and_saved_text) {
    const Series x{1, 2, 4, 7, 11};
    auto r = mom::indicator(in1(x), opt(2.9));  // runs as period 2
    REQUIRE(r.ok());
    CHECK(same_bits_all(r.value().first[0], Series{3, 5, 7}));
    // The saved state keeps exactly the last period inputs, here 7 and 11, which the next batch
    // uses as its older values.
    auto& st = r.value().second;
    CHECK_EQ(json::to_json(st), std::string(R"({"real":[7.0,11.0],"period":2})"));
    // Continuing with 16 and 22 subtracts the saved 7 and 11, giving 9 and 11, and the window then
    // slides to the new values.
    auto b = st.batch_indicator(in1(Series{16, 22}));
    REQUIRE(b.ok());
    CHECK(same_bits_all(b.value()[0], Series{9, 11}));
    CHECK_EQ(json::to_json(st), std::string(R"({"real":[16.0,22.0],"period":2})"));
    // An empty batch fails with NotEnoughData, and the next check shows the saved window is left
    // as it was.
    CHECK(st.batch_indicator(in1(Series{})).error() == IndicatorError::NotEnoughData);
    CHECK_EQ(json::to_json(st), std::string(R"({"real":[16.0,22.0],"period":2})"));

    // period+1 values are the fewest that give output: three values at period 2 yield only 4-1=3,
    // while two values fail.
    auto exact = mom::indicator(in1(Series{1, 2, 4}), opt(2.0));
    REQUIRE(exact.ok());
    CHECK(same_bits_all(exact.value().first[0], Series{3}));
    CHECK(mom::indicator(in1(Series{1, 2}), opt(2.0)).error() == IndicatorError::NotEnoughData);
}

// Periods that truncate to zero or below, NaN and negative infinity are rejected as options;
// periods too long for the 20 points, infinity included, fail on length instead.
TEST(mom_options_and_min_data) {
    const Series x = walk(20, 0.0);
    for (double p : {0.5, 0.0, -3.0, qnan, -inf})
        CHECK(mom::indicator(in1(x), opt(p)).error() == IndicatorError::InvalidOptions);
    for (double p : {inf, 1.8446744073709552e19, 21.0})
        CHECK(mom::indicator(in1(x), opt(p)).error() == IndicatorError::NotEnoughData);
    // min_data is period+1 in unsigned 64-bit arithmetic: 10 gives 11, a zero or NaN period counts
    // as 0 and gives 1, and infinity becomes the largest 64-bit value, whose +1 wraps to 0.
    CHECK(mom::Options::min_data(opt(10.0)) == 11);
    CHECK(mom::Options::min_data(opt(0.0)) == 1);
    CHECK(mom::Options::min_data(opt(qnan)) == 1);
    CHECK(mom::Options::min_data(opt(inf)) == 0);  // the wrapped sum, as documented
}

TEST(restored_windows_are_checked) {
    struct Case {
        const char* text;
        const char* verdict;
    };
    // Each text is read as all three state types, which share one window check; the last entry is
    // the positional array form of the same two fields.
    const Case cases[] = {
        {R"({"real":[1.0,2.0],"period":2})", "usable"},
        {R"({"real":[1.0,2.0,3.0],"period":2})", "invalid length 3, expected real with 2 elements"},
        {R"({"real":[1.0],"period":2})", "invalid length 1, expected real with 2 elements"},
        {R"({"real":[],"period":0})", "invalid value: integer `0`, expected period >= 1"},
        {R"([[5.0],1])", "usable"},
    };
    // from_json yields a variant holding the state at index 0 or the error text at index 1.
    for (const Case& c : cases) {
        auto m = json::from_json<mom::IndicatorState>(c.text);
        auto r = json::from_json<roc::IndicatorState>(c.text);
        auto q = json::from_json<rocr::IndicatorState>(c.text);
        const std::string want = c.verdict;
        if (want == "usable") {
            CHECK(m.index() == 0 && r.index() == 0 && q.index() == 0);
        } else {
            REQUIRE(m.index() == 1 && r.index() == 1 && q.index() == 1);
            CHECK_EQ(std::get<1>(m), want);
            CHECK_EQ(std::get<1>(r), want);
            CHECK_EQ(std::get<1>(q), want);
        }
    }
    // A state that was never restored but is out of shape is refused too.
    mom::IndicatorState odd{{1.0, 2.0, 3.0}, 2};
    CHECK_EQ(verdict(odd), std::string("invalid length 3, expected real with 2 elements"));
    // The batch refuses a malformed state with InvalidIndicatorState before changing it, so the
    // window still holds all three values afterwards.
    CHECK(odd.batch_indicator(in1(Series{1.0})).error() == IndicatorError::InvalidIndicatorState);
    CHECK(odd.real.size() == 3);
}

// The shared window check names the field its module passes, and the
// continuation's own test agrees with it on every shape.
TEST(lag_window_check_names_the_field_given) {
    namespace lw = kernels::lag_window;
    // The expected length is the period plus the template argument: period 3, or period 2 with
    // validate<1>, both ask for three elements, and the message carries the field name passed in.
    const std::vector<double> two{1.0, 2.0};
    CHECK_EQ(lw::validate(two, "close", 3).value_or(""),
             std::string("invalid length 2, expected close with 3 elements"));
    CHECK_EQ(lw::validate<1>(two, "close", 2).value_or(""),
             std::string("invalid length 2, expected close with 3 elements"));
    // The two-element window fits neither check here, yet the zero period is what gets reported.
    CHECK_EQ(lw::validate(two, "close", 0).value_or(""),
             std::string("invalid value: integer `0`, expected period >= 1"));
    // usable must be true exactly when validate returns no message, for each period from 0 to 3,
    // with and without the extra element.
    for (std::uint64_t p : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}}) {
        CHECK_EQ(lw::usable(two, p), !lw::validate(two, "real", p));
        CHECK_EQ(lw::usable<1>(two, p), !lw::validate<1>(two, "real", p));
    }
}

// ROC is the difference divided by the older value, as a fraction: (105-100)/100 = 0.05, with
// momentum 5 as the second output when with_mom asks for it.
TEST(roc_worked_examples_and_guard) {
    auto r = roc::indicator(in1(Series{100, 7, 105}), opt(2.0), with_mom);
    REQUIRE(r.ok());
    CHECK_BITS(r.value().first[0][0], 0.05);
    CHECK_BITS(r.value().first[1][0], 5.0);
    CHECK_EQ(json::to_json(r.value().second), std::string(R"({"real":[7.0,105.0],"period":2})"));

    // Older value below eps (zero or negative), NaN or infinite.
    auto g = roc::indicator(in1(Series{0, -2, -1, 5, qnan, 1, inf}), opt(1.0), with_mom);
    REQUIRE(g.ok());
    // With period 1 each output compares neighbours; an older value below epsilon, zero or
    // negative, is replaced by epsilon in the divisor while the difference keeps its sign.
    const auto& v = g.value().first[0];
    CHECK_BITS(v[0], -2.0 / 2.220446049250313e-16);  // 0 -> -2
    CHECK_BITS(v[1], two52);                         // -2 -> -1: (1) / eps
    CHECK_BITS(v[2], 6.0 / 2.220446049250313e-16);   // -1 -> 5
    CHECK(std::isnan(v[3]));                          // new NaN
    CHECK(std::isnan(v[4]));                          // old NaN: the difference is NaN
    CHECK_BITS(v[5], inf);                            // 1 -> inf
    // Called without with_mom: 0 -> 1 gives 1/eps, -1 -> -2 gives -1/eps, and the second output
    // stays empty.
    auto f = roc::indicator(in1(Series{0, 1, -1, -2, inf, 3}), opt(1.0));
    CHECK_BITS(f.value().first[0][0], two52);
    CHECK_BITS(f.value().first[0][2], -two52);
    CHECK(std::isnan(f.value().first[0][4]));  // -inf / inf
    CHECK(f.value().first[1].empty());

    const Series x = walk(20, 0.4);
    for (double p : {0.5, qnan})
        CHECK(roc::indicator(in1(x), opt(p)).error() == IndicatorError::InvalidOptions);
    // A single call checks the period before the length, so an empty series with period 0.5
    // reports InvalidOptions.
    CHECK(roc::indicator(in1(Series{}), opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(roc::indicator(in1(x), opt(inf)).error() == IndicatorError::NotEnoughData);
    // Fourteen points are one short of the 15 that period 14 needs.
    CHECK(roc::indicator(in1(Series(x.begin(), x.begin() + 14)), opt(14.0)).error() == IndicatorError::NotEnoughData);
    CHECK(roc::Options::min_data(opt(14.0)) == 15);
    CHECK(roc::Options::min_data(opt(inf)) == 0);

    // mom may be asked for in one call and not the next.
    auto st = std::move(roc::indicator(in1(x), opt(3.0)).value().second);
    // The state from the 20-point run is continued twice; the momentum output appears only in the
    // call that passes the flag.
    auto b1 = st.batch_indicator(in1(Series{50, 51}), with_mom);
    auto b2 = st.batch_indicator(in1(Series{52}));
    REQUIRE(b1.ok() && b2.ok());
    CHECK(b1.value()[1].size() == 2 && b2.value()[1].empty());
    // The same 23 points run in one pass: the three continued outputs must equal its last three
    // bit for bit.
    auto whole = roc::indicator(in1([&] {
                                    Series y = x;
                                    y.insert(y.end(), {50, 51, 52});
                                    return y;
                                }()),
                                opt(3.0));
    const auto& w = whole.value().first[0];
    CHECK_BITS(b1.value()[0][0], w[w.size() - 3]);
    CHECK_BITS(b2.value()[0][0], w.back());
}

TEST(rocr_worked_examples_and_guard) {
    // Exactly p values: no output, the state holds the series.
    auto e = rocr::indicator(in1(Series{2, 4}), opt(2.0));
    REQUIRE(e.ok());
    CHECK(e.value().first[0].empty());
    CHECK_EQ(json::to_json(e.value().second), std::string(R"({"real":[2.0,4.0],"period":2})"));
    // ROCR divides the newer value by the older one and needs only period values: continuing from
    // 2 and 4 with 3 and 2 gives 3/2 = 1.5 and 2/4 = 0.5.
    auto b = e.value().second.batch_indicator(in1(Series{3, 2}));
    REQUIRE(b.ok());
    CHECK(same_bits_all(b.value()[0], Series{1.5, 0.5}));
    CHECK(rocr::indicator(in1(Series{2}), opt(2.0)).error() == IndicatorError::NotEnoughData);

    // Unlike ROC, a NaN older value also gets the epsilon divisor here, so NaN -> 1 yields 1/eps;
    // the unchecked entries are 1 -> -1 = -1, 2 -> -1 = -0.5 and -1 -> NaN = NaN.
    auto g = rocr::indicator(in1(Series{0, 1, -1, 2, -1, -1, qnan, 1, qnan}), opt(1.0));
    REQUIRE(g.ok());
    const auto& v = g.value().first[0];
    CHECK_BITS(v[0], two52);            // 0 -> 1
    CHECK_BITS(v[2], 2 * two52);        // -1 -> 2
    CHECK_BITS(v[4], -two52);           // -1 -> -1
    CHECK_BITS(v[6], two52);            // NaN -> 1
    CHECK(std::isnan(v[7]));            // 1 -> NaN
    // Nine equal values at period 4 give five ratios of exactly 1.0.
    auto flat = rocr::indicator(in1(Series(9, 3.25)), opt(4.0));
    for (double y : flat.value().first[0]) CHECK_BITS(y, 1.0);

    for (double p : {0.5, qnan})
        CHECK(rocr::indicator(in1(Series{1, 2, 3}), opt(p)).error() == IndicatorError::InvalidOptions);
    CHECK(rocr::indicator(in1(Series{1, 2, 3}), opt(inf)).error() == IndicatorError::NotEnoughData);
    // min_data is the period itself: 10 gives 10, 0.5 truncates to 0, and infinity gives the
    // largest 64-bit value.
    CHECK(rocr::Options::min_data(opt(10.0)) == 10);
    CHECK(rocr::Options::min_data(opt(0.5)) == 0);
    CHECK(rocr::Options::min_data(opt(inf)) == 18446744073709551615ull);
}

// Lengths 20 + 7*((i*5)%16) are all different, since (i*5)%16 takes each value 0..15 once: 20, 55,
// 90, 125, 48 and so on; every lane and its saved state must match the single run bit for bit.
TEST(momentum_lanes_match_single_series) {
    std::vector<Series> xs;
    for (std::size_t i = 0; i < 16; ++i) xs.push_back(walk(20 + 7 * ((i * 5) % 16), 0.3 * double(i)));
    std::array<common::Inputs<1>, 16> assets;
    for (std::size_t i = 0; i < 16; ++i) assets[i] = in1(xs[i]);
    const double p = 9.0;
    auto m = by_asset::mom::indicator_by_assets<16>(assets, opt(p));
    auto r = by_asset::roc::indicator_by_assets<16>(assets, opt(p), with_mom);
    auto q = by_asset::rocr::indicator_by_assets<16>(assets, opt(p));
    REQUIRE(m.ok() && r.ok() && q.ok());
    for (std::size_t i = 0; i < 16; ++i) {
        auto sm = mom::indicator(assets[i], opt(p));
        auto sr = roc::indicator(assets[i], opt(p), with_mom);
        auto sq = rocr::indicator(assets[i], opt(p));
        CHECK(same_bits_all(m.value().first[i][0], sm.value().first[0]));
        CHECK(same_bits_all(r.value().first[i][0], sr.value().first[0]));
        CHECK(same_bits_all(r.value().first[i][1], sr.value().first[1]));
        CHECK(same_bits_all(q.value().first[i][0], sq.value().first[0]));
        CHECK_EQ(json::to_json(r.value().second[i]), json::to_json(sr.value().second));
        CHECK_EQ(json::to_json(q.value().second[i]), json::to_json(sq.value().second));
        CHECK_EQ(json::to_json(m.value().second[i]), json::to_json(sm.value().second));
    }

    // Sixteen option sets over one 90-point series, with repeated periods, period 1 and a
    // fractional period.
    const Series x = walk(90, 2.0);
    const double periods[] = {5, 2, 9, 2, 1, 30, 7.5, 9, 3, 4, 6, 8, 10, 11, 12, 13};
    std::array<std::span<const double>, 16> sets;
    for (std::size_t k = 0; k < 16; ++k) sets[k] = opt(periods[k]);
    auto om = by_option::mom::indicator_by_options<16>(in1(x), sets);
    auto orr = by_option::roc::indicator_by_options<16>(in1(x), sets);
    auto oq = by_option::rocr::indicator_by_options<16>(in1(x), sets);
    REQUIRE(om.ok() && orr.ok() && oq.ok());
    for (std::size_t k = 0; k < 16; ++k) {
        CHECK(same_bits_all(om.value().first[k][0], mom::indicator(in1(x), sets[k]).value().first[0]));
        CHECK(same_bits_all(orr.value().first[k][0], roc::indicator(in1(x), sets[k]).value().first[0]));
        // ROC is called here without with_mom, so every lane's second output is empty.
        CHECK(orr.value().first[k][1].empty());
        CHECK(same_bits_all(oq.value().first[k][0], rocr::indicator(in1(x), sets[k]).value().first[0]));
    }
}

TEST(momentum_lanes_around_join_points) {
    // Units join the lanes at their period rounded up to 64 (the warm-up
    // writes the values before); periods on both sides of those points, and
    // series that end before them, give the single-series values.
    const double periods[] = {63, 64, 65, 127, 128, 129, 1, 2, 190, 64, 5, 300, 33, 96, 97, 250};
    std::array<std::span<const double>, 16> sets;
    for (std::size_t k = 0; k < 16; ++k) sets[k] = opt(periods[k]);
    // Each length exceeds the longest period, 300; at 301 that period leaves exactly one ROC
    // output.
    for (std::size_t n : {std::size_t(301), std::size_t(400), std::size_t(1000)}) {
        const Series x = walk(n, 0.7);
        auto r = by_option::roc::indicator_by_options<16>(in1(x), sets, with_mom);
        auto q = by_option::rocr::indicator_by_options<16>(in1(x), sets);
        REQUIRE(r.ok() && q.ok());
        for (std::size_t k = 0; k < 16; ++k) {
            auto sr = roc::indicator(in1(x), sets[k], with_mom);
            CHECK(same_bits_all(r.value().first[k][0], sr.value().first[0]));
            CHECK(same_bits_all(r.value().first[k][1], sr.value().first[1]));
            CHECK(same_bits_all(q.value().first[k][0], rocr::indicator(in1(x), sets[k]).value().first[0]));
        }
    }
    std::vector<Series> xs;
    // Eight series of 130 to 417 points, all longer than the largest period 128, which leaves the
    // shortest just two outputs.
    for (std::size_t i = 0; i < 8; ++i) xs.push_back(walk(130 + 41 * i, 0.2 * double(i)));
    std::array<common::Inputs<1>, 8> assets;
    for (std::size_t i = 0; i < 8; ++i) assets[i] = in1(xs[i]);
    for (double p : {1.0, 59.0, 64.0, 65.0, 128.0}) {
        auto r = by_asset::roc::indicator_by_assets<8>(assets, opt(p));
        auto q = by_asset::rocr::indicator_by_assets<8>(assets, opt(p));
        REQUIRE(r.ok() && q.ok());
        for (std::size_t i = 0; i < 8; ++i) {
            CHECK(same_bits_all(r.value().first[i][0], roc::indicator(assets[i], opt(p)).value().first[0]));
            CHECK(same_bits_all(q.value().first[i][0], rocr::indicator(assets[i], opt(p)).value().first[0]));
        }
    }
}

// Period 5 needs six points for ROC, so five points fail the whole two-lane call though period 2
// alone would fit; six points give 4 and 1 outputs.
TEST(momentum_lane_edges_and_check_order) {
    const Series five{1, 2, 3, 4, 5}, six{1, 2, 3, 4, 5, 6};
    std::array<std::span<const double>, 2> p25{opt(two), opt(five_)};
    CHECK(by_option::roc::indicator_by_options<2>(in1(five), p25).error() == IndicatorError::NotEnoughData);
    auto r6 = by_option::roc::indicator_by_options<2>(in1(six), p25);
    REQUIRE(r6.ok());
    CHECK(r6.value().first[0][0].size() == 4 && r6.value().first[1][0].size() == 1);
    // ROCR: a period as long as the series gives an empty output beside the others.
    auto q5 = by_option::rocr::indicator_by_options<2>(in1(five), p25);
    REQUIRE(q5.ok());
    CHECK(q5.value().first[0][0].size() == 3 && q5.value().first[1][0].empty());
    // A lane with no output is not an error, and its state keeps all five values as the window.
    CHECK_EQ(json::to_json(q5.value().second[1]), std::string(R"({"real":[1.0,2.0,3.0,4.0,5.0],"period":5})"));
    const Series three{1, 2, 3};
    std::array<common::Inputs<1>, 2> ragged{in1(five), in1(three)};
    // At period 3 the five-point asset gives 5-3=2 ratios and the three-point asset none.
    auto qa = by_asset::rocr::indicator_by_assets<2>(ragged, opt(3.0));
    REQUIRE(qa.ok());
    CHECK(qa.value().first[0][0].size() == 2 && qa.value().first[1][0].empty());

    // ROC and ROCR test the lengths before the period; MOM runs each unit's own tests in order.
    const Series e;
    // ROC tests every asset's length first, so the empty one is reported though 0.5 is also
    // invalid; MOM meets the invalid period on the first asset and stops there.
    std::array<common::Inputs<1>, 2> with_empty{in1(six), in1(e)};
    CHECK(by_asset::roc::indicator_by_assets<2>(with_empty, opt(0.5)).error() == IndicatorError::NotEnoughData);
    CHECK(by_asset::mom::indicator_by_assets<2>(with_empty, opt(0.5)).error() == IndicatorError::InvalidOptions);
    std::array<common::Inputs<1>, 2> fine{in1(six), in1(six)};
    // With enough data the bad period is reported; infinity passes the option check and fails on
    // length.
    CHECK(by_asset::roc::indicator_by_assets<2>(fine, opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(by_asset::rocr::indicator_by_assets<2>(fine, opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(by_asset::roc::indicator_by_assets<2>(fine, opt(inf)).error() == IndicatorError::NotEnoughData);
    std::array<std::span<const double>, 2> long_then_bad{opt(ten), opt(half)};
    std::array<std::span<const double>, 2> bad_then_long{opt(half), opt(ten)};
    // MOM tests each option set in order, so the first failing one decides: period 10 on six
    // points fails before 0.5 is reached.
    CHECK(by_option::mom::indicator_by_options<2>(in1(six), long_then_bad).error() == IndicatorError::NotEnoughData);
    CHECK(by_option::mom::indicator_by_options<2>(in1(six), bad_then_long).error() == IndicatorError::InvalidOptions);
    // ROCR tests all lengths first, so period 10 is reported although the 0.5 fails too.
    CHECK(by_option::rocr::indicator_by_options<2>(in1(six), long_then_bad).error() == IndicatorError::NotEnoughData);
    // A named NaN so the span in the option set points at a living value.
    const double nan_period = qnan;
    std::array<std::span<const double>, 2> with_nan{opt(two), opt(nan_period)};
    // Period 2 and a NaN period both pass the length test on six points, so both modules reach the
    // option check and report InvalidOptions.
    CHECK(by_option::roc::indicator_by_options<2>(in1(six), with_nan).error() == IndicatorError::InvalidOptions);
    CHECK(by_option::mom::indicator_by_options<2>(in1(six), with_nan).error() == IndicatorError::InvalidOptions);
}
