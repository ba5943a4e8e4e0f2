// Patterns recognised on small fixtures, and rejected where their
// confirmation test fails. Averages: range 2, body 1, so a long range is at
// least 1.39, a long body at least 0.695 and a doji body at most 0.03.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"
#include "candle_indicators/pattern_test.hpp"
#include "candle_indicators/registry.hpp"
#include "check.hpp"

using namespace kelvox::candle_indicators;
using candle_patterns::CandlePattern;
using types::ForecastType;
using P = CandlePattern;

namespace candle_patterns_test {

// One bar as open, high, low, close. Fixtures write their bars in this order.
struct Bar {
    double o, h, l, c;
};

// Holds the padded columns, the state after classifying them and the matcher's answer. found has
// no value when nothing was recognised.
struct Run {
    std::vector<double> o, h, l, c;
    pattern_test::State state;
    std::optional<registry::PatternList> found;
    // False both when nothing was found and when the list lacks p.
    bool has(P p) const { return found && std::find(found->begin(), found->end(), p) != found->end(); }
    // Position of p in the found list. It is only meaningful after has(p) is true: found must hold
    // a value, and a missing p yields the list length.
    std::size_t at(P p) const { return std::size_t(std::find(found->begin(), found->end(), p) - found->begin()); }
};

// The bars end on position 5; earlier positions repeat the first bar. Every
// record carries the given trend, and `trend` is the close trend average.
Run match(std::vector<Bar> bars, bool uptrend, double trend, std::optional<ForecastType> filter = std::nullopt) {
    while (bars.size() < 6) bars.insert(bars.begin(), bars.front());
    // A two-bar fixture {any_bar, X} becomes five copies of any_bar followed by X. The pattern
    // therefore always ends at index 5, and every bar padded in front is a plain copy.
    Run r;
    for (const auto& b : bars) {
        r.o.push_back(b.o);
        r.h.push_back(b.h);
        r.l.push_back(b.l);
        r.c.push_back(b.c);
    }
    // The averages are fixed instead of computed from the bars, so the thresholds in the file
    // header hold for every fixture.
    r.state.ema_state.ema_line = 2.0;
    r.state.ema_state.ema_body = 1.0;
    // Only the close trend average is set. Fixture pairs such as takuri, northern doji and turn up
    // change outcome only through this value.
    r.state.ema_state.ema[2] = trend;
    // Set before classifying, so every record's uptrend bit copies it. Nothing here changes the
    // flag between bars.
    r.state.pattern_test.last_trend = uptrend;
    // Bar 0 is never classified; it only supplies the previous close for bar 1. Five pushes fill
    // the five-record window, and its last record is bar 5.
    for (std::size_t i = 1; i < 6; ++i) registry::classify_and_push(r.state, r.o[i], r.h[i], r.l[i], r.c[i], r.c[i - 1]);
    // The window holds the records just pushed, in the order the matcher reads them.
    auto& w = r.state.pattern_test.bars;
    // Matches at index 5 against both the window records and the raw columns, using the dispatch
    // table for the optional forecast filter. The returned list has no value when no pattern
    // matched.
    r.found = registry::get_validated_patterns_with_group_trend_dispatch(
        registry::pattern_register(), w.view.data(), w.count, r.o, r.h, r.l, r.c, 5, r.state,
        registry::dispatch_table(filter));
    return r;
}

// One expectation: the pattern, the trend flag and close trend average to classify with, the bars,
// and whether the pattern must appear in the found list.
struct Fixture {
    const char* what;
    P pattern;
    bool uptrend;
    double trend;
    std::vector<Bar> bars;  // the bar before the pattern, then its bars
    bool expected;
};

// Open equals close, so the body is 0, and the range of 1 is below the long-range bound of 1.39.
// It acts as a neutral first bar whose low of 11.5 and high of 12.5 matter for the gap fixtures.
const Bar any_bar{12, 12.5, 11.5, 12};
// Same shape as any_bar: zero body and a range of 1. Only its level differs.
const Bar higher_bar{15, 15.5, 14.5, 15};  // closes above a first bar that must close down
// A long white bar (R1) from open to close with shadows of 0.1.
constexpr Bar long_white_of(double open, double close) { return {open, close + 0.1, open - 0.1, close}; }

// What was found, for the failure message.
std::string found_names(const Run& r) {
    // Returns the found pattern names separated by spaces, or "nothing" when the matcher returned
    // no list.
    if (!r.found) return "nothing";
    std::string s;
    for (P p : *r.found) s += std::string(candle_patterns::name(p)) + " ";
    return s;
}

// Matches each fixture on its own fresh state, so fixtures cannot affect one another.
template <std::size_t N>
void run_fixtures(const Fixture (&fixtures)[N]) {
    for (const auto& f : fixtures) {
        const Run r = match(f.bars, f.uptrend, f.trend);
        // This CHECK_EQ compares two strings that always differ. It therefore always fails and
        // prints the fixture's description together with what was found.
        if (r.has(f.pattern) != f.expected) {
            CHECK_EQ(std::string(f.what) + (f.expected ? ": not recognised, found " : ": recognised, found ") +
                         found_names(r),
                     std::string(f.what));
        }
    }
}

}  // namespace candle_patterns_test

TEST(candle_patterns_on_fixtures) {
    using namespace candle_patterns_test;
    // The hammer bar has body 1, lower shadow 2.5 and upper shadow 0.1; its pair differs only in
    // the trend flag. The takuri pair differs only in the trend average, 11 against 10.1, with a
    // close of 10.2. The belt hold's upper shadow of 0.5 is a quarter of its body of 2, against
    // 0.6 in the near miss. The strong line bodies are 3.5 and 2.5 with a body average of 1. The
    // northern doji's low of 11.5 is above trend 11 but below 11.6.
    const Fixture fixtures[] = {
        {"hammer", P::Hammer, false, 20, {any_bar, {10, 11.1, 7.5, 11}}, true},
        {"hammer needs a downtrend", P::Hammer, true, 20, {any_bar, {10, 11.1, 7.5, 11}}, false},
        {"takuri line below the trend", P::TakuriLine, false, 11, {any_bar, {10, 10.25, 8, 10.2}}, true},
        {"takuri line closing above the trend", P::TakuriLine, false, 10.1, {any_bar, {10, 10.25, 8, 10.2}}, false},
        {"belt hold, upper shadow a quarter of the body", P::BullishBeltHold, false, 0, {any_bar, {10, 12.5, 10, 12}}, true},
        {"belt hold, upper shadow above a quarter", P::BullishBeltHold, false, 0, {any_bar, {10, 12.6, 10, 12}}, false},
        {"strong line, body above 3x average", P::BearishStrongLine, false, 0, {any_bar, {13.5, 13.5, 10, 10}}, true},
        {"strong line, body 2.5x average", P::BearishStrongLine, false, 0, {any_bar, {12.5, 12.5, 10, 10}}, false},
        {"northern doji above the trend", P::NorthernDoji, true, 11, {{10, 11.2, 9.8, 11}, {12, 12.5, 11.5, 12}}, true},
        {"northern doji low under the trend", P::NorthernDoji, true, 11.6, {{10, 11.2, 9.8, 11}, {12, 12.5, 11.5, 12}}, false},
        {"tweezers bottom, equal lows", P::TweezersBottom, false, 0, {any_bar, {11, 11.2, 9, 10}, {10, 11, 9, 10.8}}, true},
        {"tweezers bottom, lows differ", P::TweezersBottom, false, 0, {any_bar, {11, 11.2, 9, 10}, {10, 11, 9.1, 10.8}}, false},
        {"in neck, close low in the first body", P::InNeck, false, 0, {any_bar, {12, 12.1, 9.9, 10}, {9, 10.3, 8.9, 10.2}}, true},
        {"in neck, close 25% into the first body", P::InNeck, false, 0, {any_bar, {12, 12.1, 9.9, 10}, {9, 10.6, 8.9, 10.5}}, false},
        {"harami, small white body inside", P::BullishHarami, false, 0, {any_bar, {12, 12.1, 9.9, 10}, {10.8, 11.4, 10.7, 11.3}}, true},
        {"harami, doji wholly inside the body", P::BullishHarami, false, 0, {any_bar, {12, 12.1, 9.9, 10}, {11, 11.5, 10.5, 11.01}}, false},
        {"harami cross, doji wholly inside", P::BullishHaramiCross, false, 0, {any_bar, {12, 12.1, 9.9, 10}, {11, 11.5, 10.5, 11.01}}, true},
        {"identical crows, opens at the previous close", P::IdenticalThreeCrows, true, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {12, 12.1, 9.9, 10}, {10, 10.1, 7.9, 8}}, true},
        {"identical crows, open 6% above the previous close", P::IdenticalThreeCrows, true, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {12.12, 12.2, 9.9, 10}, {10, 10.1, 7.9, 8}}, false},
        {"morning star closing past the first body's middle", P::MorningStar, false, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {11, 11.05, 10.45, 10.5}, {11.2, 13.6, 11.1, 13.5}}, true},
        {"morning star closing below the middle", P::MorningStar, false, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {11, 11.05, 10.45, 10.5}, {11.2, 12.9, 11.1, 12.8}}, false},
        {"three line strike, one end equal, one beyond", P::BearishThreeLineStrike, false, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {13, 13.1, 10.9, 11}, {12, 12.1, 9.9, 10}, {10, 14, 10, 14}}, true},
        {"three line strike falling short of the first open", P::BearishThreeLineStrike, false, 0,
         {higher_bar, {14, 14.1, 11.9, 12}, {13, 13.1, 10.9, 11}, {12, 12.1, 9.9, 10}, {9.9, 13.5, 9.9, 13.5}}, false},
    };
    // The tweezers lows are 9 and 9, against 9 and 9.1. In neck follows a black body from 12 to
    // 10: a close of 10.2 is 10% into it and 10.5 is 25%. The bar from 11 to 11.01 has a body of
    // 0.01, within the 0.03 doji bound, so it is a harami cross and not a plain harami. The crows'
    // middle open of 12.12 is 0.12 above the previous close, 6% of the body of 2. The morning
    // star's first body has its middle at 13, and closes of 13.5 and 12.8 fall either side. The
    // strike's near miss closes at 13.5, short of the first open of 14.
    run_fixtures(fixtures);
}

// The same bars are matched twice: once unfiltered and once with the bullish-reversal filter.
TEST(candle_patterns_order_and_filter) {
    using namespace candle_patterns_test;
    // A long white bar engulfing a black bar after a downtrend: the one-bar
    // strong line comes before the two-bar engulfing.
    const std::vector<Bar> bars = {any_bar, {12, 12.2, 10.8, 11}, {10.5, 14, 10.5, 14}};
    // The black bar has body 1. The white bar has body 3.5, more than three body averages, and its
    // body from 10.5 to 14 covers the black body from 11 to 12.
    const Run all = match(bars, false, 0);
    REQUIRE(all.has(P::BullishStrongLine) && all.has(P::BullishEngulfing));
    CHECK(all.at(P::BullishStrongLine) < all.at(P::BullishEngulfing));
    // The filter keeps the engulfing pattern and drops the strong line.
    const Run filtered = match(bars, false, 0, ForecastType::BullishReversal);
    CHECK(filtered.has(P::BullishEngulfing));
    CHECK(!filtered.has(P::BullishStrongLine));
    // Every remaining pattern's forecast equals the filter.
    for (P p : *filtered.found) CHECK(candle_patterns::get_info(p).forecast == ForecastType::BullishReversal);
    // Properties evaluated by the matcher stay in the window's records.
    CHECK(all.state.pattern_test.bars.view[4].lazy_computed & (1u << 10));
    CHECK(all.state.pattern_test.bars.view[4].lazy_value & (1u << 10));
}

TEST(candle_patterns_wide_shadow_bar_ends_nothing) {
    using namespace candle_patterns_test;
    // The last bar has range 5.5, body 1 and lower shadow 4. With no pattern matched, found has no
    // value at all rather than holding an empty list.
    const Run r = match({any_bar, {12, 12.2, 10.8, 11}, {10, 11.5, 6, 11}}, false, 0);
    CHECK(!r.found.has_value());
}

TEST(candle_falling_window_not_when_range_covers_previous) {
    using namespace candle_patterns_test;
    // A falling window needs a gap below the previous bar.
    CHECK(match({any_bar, {12, 12.2, 10.8, 11}, {10, 10.2, 9, 9.5}}, false, 20).has(P::FallingWindow));
    CHECK(!match({any_bar, {12, 12.2, 10.8, 11}, {10, 12.5, 9, 9.5}}, false, 20).has(P::FallingWindow));
}

TEST(candle_confirmation_edge_cases) {
    // In neck after a first bar whose open equals its close: the position of
    // a close at that open is 50 (rejected), below it negative (confirmed).
    pattern_test::State s;
    // Zero-initialised records, sized to match the count of 3 passed to calc alongside them.
    const std::array<registry::CandleBits, 3> recs{};
    auto in_neck = [&](double c2) {
        const std::vector<double> o = {11, 11, 10.5}, h = {12, 11.5, 11.2}, l = {10, 10.5, 9}, c = {11, 11, c2};
        // Calls the pattern's test directly at index 2, bypassing classification and the dispatch
        // table. The bar before it has open and close both at 11, so its body is zero.
        return candle_patterns::calc(P::InNeck, o, h, l, c, 2, s, recs.data(), 3);
    };
    CHECK(!in_neck(11.0));
    CHECK(in_neck(10.9));
    // The test reads only positions h - n .. h, which must exist.
    const std::vector<double> one = {1.0};
    // Index 0 on a one-element series leaves no earlier bars, so the call throws InternalError.
    CHECK_THROWS_AS(candle_patterns::calc(P::InNeck, one, one, one, one, 0, s, recs.data(), 3), kelvox::InternalError);
}

// Every pattern on a fixture built for it, and rejected on a near miss: where
// the pattern has a confirmation test, a shape that passes the bar conditions
// but fails the test; otherwise the trend before it, or a property, turned.
TEST(candle_one_bar_patterns_on_fixtures) {
    using namespace candle_patterns_test;
    // The gapping down doji's high of 11.2 is under any_bar's low of 11.5, while the near miss
    // high of 11.6 is inside that range. The gapping up doji's low of 12.8 is above the high of
    // 12.5, and the near miss low of 12.4 is under it. The bullish strong line bodies are 3.5
    // against 2.5. The bearish belt hold has a body of 2.5, so a quarter is 0.625, and lower
    // shadows of 0.125 and 0.7 fall either side. The southern doji's high of 11.2 is under trend
    // 12 but above 11.1. The hanging man closes at 12, above trend 11 and under 12.1.
    const Fixture fixtures[] = {
        {"gapping down doji under the previous low", P::GappingDownDoji, false, 0, {any_bar, {11, 11.2, 10.8, 11}}, true},
        {"gapping down doji reaching the previous range", P::GappingDownDoji, false, 0, {any_bar, {11.5, 11.6, 11.3, 11.5}}, false},
        {"gapping up doji above the previous high", P::GappingUpDoji, true, 0, {any_bar, {13, 13.2, 12.8, 13}}, true},
        {"gapping up doji reaching the previous range", P::GappingUpDoji, true, 0, {any_bar, {13, 13.2, 12.4, 13}}, false},
        {"bullish strong line, body above 3x average", P::BullishStrongLine, false, 0, {any_bar, {10, 13.5, 10, 13.5}}, true},
        {"bullish strong line, body 2.5x average", P::BullishStrongLine, false, 0, {any_bar, {10, 12.5, 10, 12.5}}, false},
        {"bearish belt hold, short lower shadow", P::BearishBelthold, true, 0, {any_bar, {12.5, 12.5, 9.875, 10}}, true},
        {"bearish belt hold, lower shadow above a quarter", P::BearishBelthold, true, 0, {any_bar, {12.5, 12.5, 9.3, 10}}, false},
        {"southern doji high under the trend", P::SouthernDoji, false, 12, {any_bar, {11, 11.2, 10.8, 11}}, true},
        {"southern doji high above the trend", P::SouthernDoji, false, 11.1, {any_bar, {11, 11.2, 10.8, 11}}, false},
        {"hanging man above the trend", P::HangingMan, true, 11, {any_bar, {12.2, 12.3, 10.5, 12}}, true},
        {"hanging man closing under the trend", P::HangingMan, true, 12.1, {any_bar, {12.2, 12.3, 10.5, 12}}, false},
        {"shooting star after a rise", P::OneCandleShootingStar, true, 0, {any_bar, {12.5, 14.5, 12.5, 12.7}}, true},
        {"shooting star after a fall", P::OneCandleShootingStar, false, 0, {any_bar, {12.5, 14.5, 12.5, 12.7}}, false},
    };
    // Only the shooting star pair differs in the trend flag alone. Every other pair above changes
    // a price or the trend average.
    run_fixtures(fixtures);
}

TEST(candle_two_bar_patterns_on_fixtures) {
    using namespace candle_patterns_test;
    // Body 2 and range 2.2: both above the long-body bound of 0.695 and the long-range bound of
    // 1.39.
    const Bar long_black{12, 12.1, 9.9, 10};  // R4
    // The white mirror of long_black, with the same body of 2 and range of 2.2.
    const Bar long_white{10, 12.1, 9.9, 12};  // R1
    // Where a pair differs only in the trend flag, the near miss shows that the pattern needs that
    // trend. Numeric near misses: separating lines open at 12, equal to the first open, against
    // 11.9. Turn up opens at 11.2, between trends 11.1 and 11.3. The falling window's first close
    // of 11 is under trend 20 and above 10.5. Kicking up's low of 12.5 clears the first high of
    // 12, while 11.9 does not. Matching low closes at 10 and 10, against 10 and 10.01.
    const Fixture fixtures[] = {
        {"homing pigeon", P::HomingPigeon, false, 0, {any_bar, long_black, {11.5, 11.6, 10.4, 10.5}}, true},
        {"homing pigeon after a rise", P::HomingPigeon, true, 0, {any_bar, long_black, {11.5, 11.6, 10.4, 10.5}}, false},
        {"two black gapping candles", P::TwoBlackGappingCandles, false, 0, {any_bar, {11, 11.1, 9.9, 10}, {10.5, 10.6, 8.9, 9}}, true},
        {"two black gapping candles after a rise", P::TwoBlackGappingCandles, true, 0, {any_bar, {11, 11.1, 9.9, 10}, {10.5, 10.6, 8.9, 9}}, false},
        {"dark cloud cover", P::DarkCloudCover, true, 0, {any_bar, long_white, {12.5, 12.6, 10.4, 10.5}}, true},
        {"dark cloud cover after a fall", P::DarkCloudCover, false, 0, {any_bar, long_white, {12.5, 12.6, 10.4, 10.5}}, false},
        {"bearish engulfing", P::BearishEngulfing, true, 0, {any_bar, {11, 11.6, 10.9, 11.5}, {11.8, 11.9, 10.3, 10.4}}, true},
        {"bearish engulfing after a fall", P::BearishEngulfing, false, 0, {any_bar, {11, 11.6, 10.9, 11.5}, {11.8, 11.9, 10.3, 10.4}}, false},
        {"bearish harami cross", P::BearishHaramiCross, true, 0, {any_bar, long_white, {11.5, 11.7, 11.3, 11.49}}, true},
        {"bearish harami cross after a fall", P::BearishHaramiCross, false, 0, {any_bar, long_white, {11.5, 11.7, 11.3, 11.49}}, false},
        {"piercing", P::Piercing, false, 0, {any_bar, long_black, {9.5, 11.6, 9.4, 11.5}}, true},
        {"piercing after a rise", P::Piercing, true, 0, {any_bar, long_black, {9.5, 11.6, 9.4, 11.5}}, false},
        {"bullish separating lines, equal opens", P::BullishSeparatingLines, true, 0, {any_bar, long_black, {12, 14.1, 11.9, 14}}, true},
        {"bullish separating lines, opens differ", P::BullishSeparatingLines, true, 0, {any_bar, long_black, {11.9, 14.1, 11.8, 14}}, false},
        {"turn up around the trend", P::TurnUp, false, 11.1, {any_bar, {11, 11.5, 10.4, 10.5}, {11.2, 12.1, 11.1, 12}}, true},
        {"turn up opening under the trend", P::TurnUp, false, 11.3, {any_bar, {11, 11.5, 10.4, 10.5}, {11.2, 12.1, 11.1, 12}}, false},
        {"falling window, first close under the trend", P::FallingWindow, false, 20, {any_bar, {12, 12.2, 10.8, 11}, {10, 10.2, 9, 9.5}}, true},
        {"falling window, first close above the trend", P::FallingWindow, false, 10.5, {any_bar, {12, 12.2, 10.8, 11}, {10, 10.2, 9, 9.5}}, false},
        {"bullish engulfing", P::BullishEngulfing, false, 0, {any_bar, {11.5, 11.6, 10.9, 11}, {10.8, 12.3, 10.6, 12.2}}, true},
        {"bullish engulfing after a rise", P::BullishEngulfing, true, 0, {any_bar, {11.5, 11.6, 10.9, 11}, {10.8, 12.3, 10.6, 12.2}}, false},
        {"bearish doji star", P::BearishDojiStar, true, 0, {any_bar, long_white, {12.5, 12.7, 12.3, 12.5}}, true},
        {"bearish doji star after a fall", P::BearishDojiStar, false, 0, {any_bar, long_white, {12.5, 12.7, 12.3, 12.5}}, false},
        {"kicking up", P::KickingUp, false, 0, {any_bar, {12, 12, 10, 10}, {12.5, 14.5, 12.5, 14.5}}, true},
        {"kicking up without the gap", P::KickingUp, false, 0, {any_bar, {12, 12, 10, 10}, {11.9, 13.9, 11.9, 13.9}}, false},
        {"matching low, equal closes", P::MatchingLow, false, 0, {any_bar, {12, 12, 10, 10}, {11, 11, 10, 10}}, true},
        {"matching low, closes differ", P::MatchingLow, false, 0, {any_bar, {12, 12, 10, 10}, {11, 11, 10.01, 10.01}}, false},
        {"bullish tasuki line", P::BullishTasukiLine, false, 0, {any_bar, long_black, {11, 13.1, 10.9, 13}}, true},
        {"bullish tasuki line after a rise", P::BullishTasukiLine, true, 0, {any_bar, long_black, {11, 13.1, 10.9, 13}}, false},
        {"bearish meeting lines", P::BearishMeetingLines, true, 0, {any_bar, long_white, {14, 14.1, 11.9, 12}}, true},
        {"bearish meeting lines after a fall", P::BearishMeetingLines, false, 0, {any_bar, long_white, {14, 14.1, 11.9, 12}}, false},
        {"bearish harami", P::BearishHarami, true, 0, {any_bar, long_white, {11.5, 11.6, 10.9, 11}}, true},
        {"bearish harami after a fall", P::BearishHarami, false, 0, {any_bar, long_white, {11.5, 11.6, 10.9, 11}}, false},
        {"rising window, first close above the trend", P::RisingWindow, true, 11, {any_bar, {11, 12.2, 10.8, 12}, {13, 14, 12.8, 13.8}}, true},
        {"rising window, first close under the trend", P::RisingWindow, true, 12.5, {any_bar, {11, 12.2, 10.8, 12}, {13, 14, 12.8, 13.8}}, false},
        {"inverted hammer opening at or under the close", P::InvertedHammer, false, 0, {any_bar, long_black, {9.8, 11, 9.8, 10}}, true},
        {"inverted hammer opening above the close", P::InvertedHammer, false, 0, {any_bar, long_black, {10.2, 11.4, 10.2, 10.4}}, false},
        {"turn down around the trend", P::TurnDown, true, 10.9, {any_bar, {11, 11.6, 10.5, 11.5}, {10.8, 10.9, 9.9, 10}}, true},
        {"turn down opening above the trend", P::TurnDown, true, 10.7, {any_bar, {11, 11.6, 10.5, 11.5}, {10.8, 10.9, 9.9, 10}}, false},
        {"thrusting", P::Thrusting, false, 0, {any_bar, long_black, {9, 10.6, 8.9, 10.5}}, true},
        {"thrusting after a rise", P::Thrusting, true, 0, {any_bar, long_black, {9, 10.6, 8.9, 10.5}}, false},
        {"bearish separating lines, equal opens", P::BearishSeparatingLines, false, 0, {any_bar, long_white, {10, 10.1, 7.9, 8}}, true},
        {"bearish separating lines, opens differ", P::BearishSeparatingLines, false, 0, {any_bar, long_white, {10.1, 10.2, 7.9, 8}}, false},
        {"tweezers top, equal highs", P::TweezersTop, true, 0, {any_bar, long_white, {11.9, 12.1, 10.9, 11}}, true},
        {"tweezers top, highs differ", P::TweezersTop, true, 0, {any_bar, long_white, {11.9, 12.05, 10.9, 11}}, false},
        {"descending hawk", P::DescendingHawk, true, 0, {any_bar, long_white, {10.5, 11.6, 10.4, 11.5}}, true},
        {"descending hawk after a fall", P::DescendingHawk, false, 0, {any_bar, long_white, {10.5, 11.6, 10.4, 11.5}}, false},
        {"bullish meeting lines, equal closes", P::BullishMeetingLines, false, 0, {any_bar, long_black, {8, 10.1, 7.9, 10}}, true},
        {"bullish meeting lines, closes differ", P::BullishMeetingLines, false, 0, {any_bar, long_black, {8, 10.6, 7.9, 10.5}}, false},
        {"matching high", P::MatchingHigh, true, 0, {any_bar, {10, 12, 10, 12}, {11, 12, 11, 12}}, true},
        {"matching high after a fall", P::MatchingHigh, false, 0, {any_bar, {10, 12, 10, 12}, {11, 12, 11, 12}}, false},
        {"bullish doji star", P::BullishDojiStar, false, 0, {any_bar, long_black, {9.5, 9.7, 9.3, 9.5}}, true},
        {"bullish doji star after a rise", P::BullishDojiStar, true, 0, {any_bar, long_black, {9.5, 9.7, 9.3, 9.5}}, false},
        {"on neck, close at the first low", P::OnNeck, false, 0, {any_bar, long_black, {9, 10, 8.9, 9.9}}, true},
        {"on neck, close under the first low", P::OnNeck, false, 0, {any_bar, long_black, {9, 9.9, 8.9, 9.8}}, false},
        {"two-candle shooting star, upper shadow 6.5x body", P::TwoCandleShootingStar, true, 0, {any_bar, long_white, {12.5, 14, 12.5, 12.7}}, true},
        {"two-candle shooting star, upper shadow 2.25x body", P::TwoCandleShootingStar, true, 0, {any_bar, long_white, {12.5, 13.8, 12.5, 12.9}}, false},
        {"kicking down", P::KickingDown, false, 0, {any_bar, {10, 12, 10, 12}, {9.5, 9.5, 7.5, 7.5}}, true},
        {"kicking down without the gap", P::KickingDown, false, 0, {any_bar, {10, 12, 10, 12}, {10.5, 10.5, 8.5, 8.5}}, false},
        {"bearish tasuki line", P::BearishTasukiLine, true, 0, {any_bar, {12, 14.1, 11.9, 14}, {13.5, 13.6, 11.4, 11.5}}, true},
        {"bearish tasuki line after a fall", P::BearishTasukiLine, false, 0, {any_bar, {12, 14.1, 11.9, 14}, {13.5, 13.6, 11.4, 11.5}}, false},
    };
    // The rising window's first close of 12 is above trend 11 and under 12.5. The inverted hammer
    // opens at 9.8, under the previous close of 10, against 10.2. Turn down opens at 10.8, under
    // trend 10.9 and above 10.7. Bearish separating lines open at the first open of 10, against
    // 10.1. The tweezers top highs are 12.1 and 12.1, against 12.05. Bullish meeting lines close
    // at the first close of 10, against 10.5. On neck closes at the first low of 9.9, against 9.8.
    // The shooting star's body of 0.2 has an upper shadow of 1.3. Kicking down's high of 9.5 is
    // under the first low of 10.
    run_fixtures(fixtures);
}

TEST(candle_three_and_four_bar_patterns_on_fixtures) {
    using namespace candle_patterns_test;
    // Body 2 from 14 to 12, so its middle is 13. After higher_bar it opens under the previous
    // close of 15.
    const Bar falling_black{14, 14.1, 11.9, 12};  // R4, after higher_bar
    // Body 2 from 12 to 14, middle 13. It opens at any_bar's close of 12.
    const Bar rising_white{12, 14.1, 11.9, 14};   // R1, after any_bar
    // Several confirmations compare the last close with the middle of the first body, 13. The
    // morning doji star closes at 13.5 against 12.8, the evening doji star at 12.5 against 13.2,
    // and the evening star at 12.5 against 13.2. Advance block's last upper shadow is 0.5 against
    // the first bar's 0.05, and the near miss shrinks it to 0.05. Upside gap two crows closes at
    // 14.2, above the first close of 14, against 13.9. Deliberation's last body of 0.6 is under
    // the first body of 0.8, while the near miss of 1.0 is over it.
    const Fixture fixtures[] = {
        {"morning doji star closing past the middle", P::MorningDojiStar, false, 0,
         {higher_bar, falling_black, {11, 11.05, 10.95, 11}, {11.2, 13.6, 11.1, 13.5}}, true},
        {"morning doji star closing under the middle", P::MorningDojiStar, false, 0,
         {higher_bar, falling_black, {11, 11.05, 10.95, 11}, {11.2, 12.9, 11.1, 12.8}}, false},
        {"evening doji star closing under the middle", P::EveningDojiStar, true, 0,
         {any_bar, rising_white, {15, 15.05, 14.95, 15}, {14.8, 14.9, 12.4, 12.5}}, true},
        {"evening doji star closing past the middle", P::EveningDojiStar, true, 0,
         {any_bar, rising_white, {15, 15.05, 14.95, 15}, {14.8, 14.9, 13.1, 13.2}}, false},
        {"evening star closing under the middle", P::EveningStar, true, 0,
         {any_bar, rising_white, {14.5, 14.9, 14.4, 14.8}, {14.3, 14.4, 12.4, 12.5}}, true},
        {"evening star closing past the middle", P::EveningStar, true, 0,
         {any_bar, rising_white, {14.5, 14.9, 14.4, 14.8}, {14.3, 14.45, 13.0, 13.2}}, false},
        {"advance block with growing shadows", P::AdvanceBlock, true, 0,
         {any_bar, {10, 12.05, 9.95, 12}, {11.5, 13.8, 11.3, 13.3}, {13, 15, 12.8, 14.5}}, true},
        {"advance block, last shadows no longer than the first", P::AdvanceBlock, true, 0,
         {any_bar, {10, 12.05, 9.95, 12}, {11.5, 13.8, 11.3, 13.3}, {13, 14.55, 12.95, 14.5}}, false},
        {"collapsing doji star", P::Collapsingdojistar, true, 0,
         {any_bar, long_white_of(10, 12), {9.5, 9.6, 9.4, 9.5}, {9.2, 9.3, 8.1, 8.2}}, true},
        {"collapsing doji star after a fall", P::Collapsingdojistar, false, 0,
         {any_bar, long_white_of(10, 12), {9.5, 9.6, 9.4, 9.5}, {9.2, 9.3, 8.1, 8.2}}, false},
        {"three outside down", P::ThreeOutsideDown, true, 0,
         {{11, 11.5, 10.5, 11}, {11, 11.6, 10.9, 11.5}, {11.8, 11.9, 10.3, 10.4}, {10.3, 10.4, 9.5, 9.6}}, true},
        {"three outside down after a fall", P::ThreeOutsideDown, false, 0,
         {{11, 11.5, 10.5, 11}, {11, 11.6, 10.9, 11.5}, {11.8, 11.9, 10.3, 10.4}, {10.3, 10.4, 9.5, 9.6}}, false},
        {"upside gap two crows closing above the first close", P::UpsideGapTwoCrows, true, 0,
         {any_bar, rising_white, {15, 15.1, 14.4, 14.5}, {15.2, 15.2, 14.2, 14.2}}, true},
        {"upside gap two crows closing under the first close", P::UpsideGapTwoCrows, true, 0,
         {any_bar, rising_white, {15, 15.1, 14.4, 14.5}, {15.2, 15.2, 13.9, 13.9}}, false},
        {"unique three river bottom", P::UniqueThreeRiverBottom, false, 0,
         {higher_bar, falling_black, {13, 13.1, 10.5, 12.5}, {11.5, 12.3, 11.4, 12.2}}, true},
        {"unique three river bottom after a rise", P::UniqueThreeRiverBottom, true, 0,
         {higher_bar, falling_black, {13, 13.1, 10.5, 12.5}, {11.5, 12.3, 11.4, 12.2}}, false},
        {"three black crows", P::ThreeBlackCrows, true, 0,
         {higher_bar, falling_black, {13, 13.1, 10.9, 11}, {12, 12.1, 9.9, 10}}, true},
        {"three black crows after a fall", P::ThreeBlackCrows, false, 0,
         {higher_bar, falling_black, {13, 13.1, 10.9, 11}, {12, 12.1, 9.9, 10}}, false},
        {"three inside down", P::ThreeInsideDown, true, 0,
         {any_bar, rising_white, {13.5, 13.6, 12.4, 12.5}, {12.4, 12.5, 11.4, 11.5}}, true},
        {"three inside down after a fall", P::ThreeInsideDown, false, 0,
         {any_bar, rising_white, {13.5, 13.6, 12.4, 12.5}, {12.4, 12.5, 11.4, 11.5}}, false},
        {"three white soldiers", P::ThreeWhiteSoldiers, false, 0,
         {any_bar, long_white_of(10, 12), {11, 13.1, 10.9, 13}, rising_white}, true},
        {"three white soldiers after a rise", P::ThreeWhiteSoldiers, true, 0,
         {any_bar, long_white_of(10, 12), {11, 13.1, 10.9, 13}, rising_white}, false},
        {"bullish tri-star", P::BullishTriStar, false, 0,
         {any_bar, {11, 11.1, 10.9, 11}, {10, 10.1, 9.9, 10}, {10.5, 10.6, 10.4, 10.5}}, true},
        {"bullish tri-star after a rise", P::BullishTriStar, true, 0,
         {any_bar, {11, 11.1, 10.9, 11}, {10, 10.1, 9.9, 10}, {10.5, 10.6, 10.4, 10.5}}, false},
        {"three outside up", P::ThreeOutsideUp, false, 0,
         {any_bar, {11.5, 11.6, 10.9, 11}, {10.8, 12.3, 10.6, 12.2}, {12.3, 13, 12.2, 12.9}}, true},
        {"three outside up after a rise", P::ThreeOutsideUp, true, 0,
         {any_bar, {11.5, 11.6, 10.9, 11}, {10.8, 12.3, 10.6, 12.2}, {12.3, 13, 12.2, 12.9}}, false},
        {"bearish tri-star", P::BearishTriStar, true, 0,
         {any_bar, {13, 13.1, 12.9, 13}, {14, 14.1, 13.9, 14}, {13.5, 13.6, 13.4, 13.5}}, true},
        {"bearish tri-star after a fall", P::BearishTriStar, false, 0,
         {any_bar, {13, 13.1, 12.9, 13}, {14, 14.1, 13.9, 14}, {13.5, 13.6, 13.4, 13.5}}, false},
        {"downside gap three methods closing in the first body", P::DownsideGapThreemethods, false, 0,
         {higher_bar, falling_black, {11.5, 11.6, 9.4, 9.5}, {11, 12.6, 10.9, 12.5}}, true},
        {"downside gap three methods closing under the first body", P::DownsideGapThreemethods, false, 0,
         {higher_bar, falling_black, {11.5, 11.6, 9.4, 9.5}, {11, 11.9, 10.9, 11.8}}, false},
        {"upside gap three methods closing in the first body", P::UpsideGapThreeMethods, true, 0,
         {any_bar, rising_white, {14.5, 16.6, 14.4, 16.5}, {15, 15.1, 13.4, 13.5}}, true},
        {"upside gap three methods closing above the first body", P::UpsideGapThreeMethods, true, 0,
         {any_bar, rising_white, {14.5, 16.6, 14.4, 16.5}, {15, 15.1, 14.1, 14.2}}, false},
        {"downside tasuki gap closing under the first close", P::DownsideTasukiGap, false, 0,
         {higher_bar, falling_black, {11.5, 11.6, 10.4, 10.5}, {11, 11.9, 10.9, 11.8}}, true},
        {"downside tasuki gap closing above the first close", P::DownsideTasukiGap, false, 0,
         {higher_bar, falling_black, {11.5, 11.6, 10.4, 10.5}, {11, 12.3, 10.9, 12.2}}, false},
        {"upside tasuki gap closing above the first close", P::UpsideTasukiGap, true, 0,
         {any_bar, rising_white, {14.5, 15.6, 14.4, 15.5}, {15, 15.1, 14.1, 14.2}}, true},
        {"upside tasuki gap closing under the first close", P::UpsideTasukiGap, true, 0,
         {any_bar, rising_white, {14.5, 15.6, 14.4, 15.5}, {15, 15.1, 13.7, 13.8}}, false},
        {"bullish abandoned baby", P::BullAbandonedBaby, false, 0,
         {higher_bar, falling_black, {11, 11.1, 10.9, 11}, {11.5, 13.6, 11.4, 13.5}}, true},
        {"bullish abandoned baby after a rise", P::BullAbandonedBaby, true, 0,
         {higher_bar, falling_black, {11, 11.1, 10.9, 11}, {11.5, 13.6, 11.4, 13.5}}, false},
        {"bearish abandoned baby", P::BearishAbandonedBaby, true, 0,
         {any_bar, rising_white, {15, 15.1, 14.9, 15}, {14.5, 14.6, 12.4, 12.5}}, true},
        {"bearish abandoned baby after a fall", P::BearishAbandonedBaby, false, 0,
         {any_bar, rising_white, {15, 15.1, 14.9, 15}, {14.5, 14.6, 12.4, 12.5}}, false},
        {"deliberation, last body no larger than the first", P::Deliberation, true, 0,
         {any_bar, {11.2, 12.05, 11.15, 12}, {11.5, 13.6, 11.4, 13.5}, {13.6, 14.3, 13.5, 14.2}}, true},
        {"deliberation, last body larger than the first", P::Deliberation, true, 0,
         {any_bar, {11.2, 12.05, 11.15, 12}, {11.5, 13.6, 11.4, 13.5}, {13.6, 14.7, 13.5, 14.6}}, false},
        {"two crows closing in the first body", P::TwoCrows, true, 0,
         {any_bar, rising_white, {15, 15.1, 14.4, 14.5}, {14.8, 14.9, 12.9, 13}}, true},
        {"two crows closing under the first body", P::TwoCrows, true, 0,
         {any_bar, rising_white, {15, 15.1, 14.4, 14.5}, {14.8, 14.9, 11.7, 11.8}}, false},
        {"bearish side-by-side white lines", P::BearSideBySideWhiteLines, false, 0,
         {higher_bar, falling_black, {10, 11, 9.9, 10.9}, {10.05, 11.05, 9.95, 10.95}}, true},
        {"bearish side-by-side white lines, opens apart", P::BearSideBySideWhiteLines, false, 0,
         {higher_bar, falling_black, {10, 11, 9.9, 10.9}, {10.3, 11.3, 10.2, 11.2}}, false},
        {"bullish side-by-side white lines", P::BullSidebySideWhiteLines, true, 0,
         {any_bar, rising_white, {15, 16, 14.9, 15.9}, {15.05, 16.05, 14.95, 15.95}}, true},
        {"bullish side-by-side white lines, opens apart", P::BullSidebySideWhiteLines, true, 0,
         {any_bar, rising_white, {15, 16, 14.9, 15.9}, {15.3, 16.3, 15.2, 16.2}}, false},
        {"three inside up", P::ThreeInsideUp, false, 0,
         {higher_bar, falling_black, {12.5, 13.6, 12.4, 13.5}, {13.6, 14.6, 13.5, 14.5}}, true},
        {"three inside up after a rise", P::ThreeInsideUp, true, 0,
         {higher_bar, falling_black, {12.5, 13.6, 12.4, 13.5}, {13.6, 14.6, 13.5, 14.5}}, false},
        {"three stars in the south", P::ThreeStarsInTheSouth, false, 0,
         {higher_bar, {14, 14.1, 11, 12.5}, {13.5, 13.6, 11.8, 12.2}, {12.8, 12.8, 12.0, 12.1}}, true},
        {"three stars in the south after a rise", P::ThreeStarsInTheSouth, true, 0,
         {higher_bar, {14, 14.1, 11, 12.5}, {13.5, 13.6, 11.8, 12.2}, {12.8, 12.8, 12.0, 12.1}}, false},
        {"concealing baby swallow, third closing at its low", P::ConcealingBabySwallow, false, 0,
         {higher_bar, {14, 14, 12, 12}, {13, 13, 11, 11}, {10.5, 12.5, 10.3, 10.3}, {12.8, 12.9, 10.0, 10.1}}, true},
        {"concealing baby swallow, third closing above its low", P::ConcealingBabySwallow, false, 0,
         {higher_bar, {14, 14, 12, 12}, {13, 13, 11, 11}, {10.5, 12.5, 10.25, 10.3}, {12.8, 12.9, 10.0, 10.1}}, false},
        {"bullish three line strike", P::BullishThreeLineStrike, true, 0,
         {any_bar, {12, 13.1, 11.9, 13}, {12.5, 14.1, 12.4, 14}, {13.5, 15.1, 13.4, 15}, {15.2, 15.3, 11.7, 11.8}}, true},
        {"bullish three line strike stopping above the first open", P::BullishThreeLineStrike, true, 0,
         {any_bar, {12, 13.1, 11.9, 13}, {12.5, 14.1, 12.4, 14}, {13.5, 15.1, 13.4, 15}, {15.2, 15.3, 12.1, 12.2}}, false},
    };
    // Two crows closes at 13, inside the first body from 12 to 14, against 11.8. The gap three
    // methods patterns close inside the first body at 12.5 and 13.5, against 11.8 and 14.2. The
    // tasuki gaps close at 11.8, under the first close of 12, and at 14.2, above 14, against 12.2
    // and 13.8. The side-by-side opens differ by 0.05, against 0.3 in the near misses. The baby
    // swallow's third bar closes at its low of 10.3, against a low of 10.25. The bullish strike
    // closes at 11.8, under the first open of 12, against 12.2.
    run_fixtures(fixtures);
}
