// Patterns recognised on small fixtures, and rejected where their
// confirmation test fails. Averages: range 2, body 1, so a long range is at
// least 1.39, a long body at least 0.695 and a doji body at most 0.03.
#include <algorithm>
#include <optional>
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

struct Bar {
    double o, h, l, c;
};

struct Run {
    std::vector<double> o, h, l, c;
    pattern_test::State state;
    std::optional<registry::PatternList> found;
    bool has(P p) const { return found && std::find(found->begin(), found->end(), p) != found->end(); }
    std::size_t at(P p) const { return std::size_t(std::find(found->begin(), found->end(), p) - found->begin()); }
};

// The bars end on position 5; earlier positions repeat the first bar. Every
// record carries the given trend, and `trend` is the close trend average.
Run match(std::vector<Bar> bars, bool uptrend, double trend, std::optional<ForecastType> filter = std::nullopt) {
    while (bars.size() < 6) bars.insert(bars.begin(), bars.front());
    Run r;
    for (const auto& b : bars) {
        r.o.push_back(b.o);
        r.h.push_back(b.h);
        r.l.push_back(b.l);
        r.c.push_back(b.c);
    }
    r.state.ema_state.ema_line = 2.0;
    r.state.ema_state.ema_body = 1.0;
    r.state.ema_state.ema[2] = trend;
    r.state.pattern_test.last_trend = uptrend;
    for (std::size_t i = 1; i < 6; ++i) registry::classify_and_push(r.state, r.o[i], r.h[i], r.l[i], r.c[i], r.c[i - 1]);
    auto& w = r.state.pattern_test.bars;
    r.found = registry::get_validated_patterns_with_group_trend_dispatch(
        registry::pattern_register(), w.view.data(), w.count, r.o, r.h, r.l, r.c, 5, r.state,
        registry::dispatch_table(filter));
    return r;
}

struct Fixture {
    const char* what;
    P pattern;
    bool uptrend;
    double trend;
    std::vector<Bar> bars;  // the bar before the pattern, then its bars
    bool expected;
};

const Bar any_bar{12, 12.5, 11.5, 12};
const Bar higher_bar{15, 15.5, 14.5, 15};  // closes above a first bar that must close down

}  // namespace candle_patterns_test

TEST(candle_patterns_on_fixtures) {
    using namespace candle_patterns_test;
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
    for (const auto& f : fixtures) {
        const Run r = match(f.bars, f.uptrend, f.trend);
        if (r.has(f.pattern) != f.expected) {
            CHECK_EQ(std::string(f.what), std::string(f.expected ? "not recognised" : "recognised"));
        }
    }
}

TEST(candle_patterns_order_and_filter) {
    using namespace candle_patterns_test;
    // A long white bar engulfing a black bar after a downtrend: the one-bar
    // strong line comes before the two-bar engulfing.
    const std::vector<Bar> bars = {any_bar, {12, 12.2, 10.8, 11}, {10.5, 14, 10.5, 14}};
    const Run all = match(bars, false, 0);
    REQUIRE(all.has(P::BullishStrongLine) && all.has(P::BullishEngulfing));
    CHECK(all.at(P::BullishStrongLine) < all.at(P::BullishEngulfing));
    const Run filtered = match(bars, false, 0, ForecastType::BullishReversal);
    CHECK(filtered.has(P::BullishEngulfing));
    CHECK(!filtered.has(P::BullishStrongLine));
    for (P p : *filtered.found) CHECK(candle_patterns::get_info(p).forecast == ForecastType::BullishReversal);
    // Properties evaluated by the matcher stay in the window's records.
    CHECK(all.state.pattern_test.bars.view[4].lazy_computed & (1u << 10));
    CHECK(all.state.pattern_test.bars.view[4].lazy_value & (1u << 10));
}

TEST(candle_patterns_wide_shadow_bar_ends_nothing) {
    using namespace candle_patterns_test;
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
    const std::array<registry::CandleBits, 3> recs{};
    auto in_neck = [&](double c2) {
        const std::vector<double> o = {11, 11, 10.5}, h = {12, 11.5, 11.2}, l = {10, 10.5, 9}, c = {11, 11, c2};
        return candle_patterns::calc(P::InNeck, o, h, l, c, 2, s, recs.data(), 3);
    };
    CHECK(!in_neck(11.0));
    CHECK(in_neck(10.9));
    // The test reads only positions h - n .. h, which must exist.
    const std::vector<double> one = {1.0};
    CHECK_THROWS_AS(candle_patterns::calc(P::InNeck, one, one, one, one, 0, s, recs.data(), 3), kelvox::InternalError);
}
