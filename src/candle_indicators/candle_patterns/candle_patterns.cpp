/*
 * Keeps the pattern catalogue as a table indexed by enumerator value, pairing each enumerator's
 * identifier with its static information (full and Japanese names, bar count, forecast). The
 * public lookups go through one range-checked accessor into that table. The Bars helpers measure
 * one bar from its open, high, low and close: body edges, shadows and where a price sits within
 * the body. The averages come from the shared pattern_test::State. calc checks that the records
 * and bar position fit the pattern's length, builds a Bars view over the series, and passes it to
 * the test for that length.
 */
#include "candle_indicators/candle_patterns/candle_patterns.hpp"

#include <cmath>

#include "candle_indicators/pattern_test.hpp"
#include "candle_indicators/registry.hpp"
#include "core/internal_error.hpp"

namespace kelvox::candle_indicators::candle_patterns {

namespace catalogue_info {

using F = ForecastType;

// Ties the enumerator's identifier string to its PatternInfo so one table lookup answers both name
// and get_info.
struct Named {
    std::string_view name;
    PatternInfo info;
};

// In enumerator order.
inline const std::array<Named, pattern_count> table = {{
    {"Hammer", {"Hammer", "kanazuchi", 1, F::BullishReversal}},
    {"GappingDownDoji", {"Gapping Down Doji", "Shita-hanare Doji", 1, F::BearishContinuation}},
    {"BearishStrongLine", {"Bearish Strong Line", "Yorikiri Sen", 1, F::BearishReversalOrContinuation}},
    {"GappingUpDoji", {"Gapping Up Doji", "Ue-hanare Doji", 1, F::BullishContinuation}},
    {"NorthernDoji", {"Northern Doji", "Kita no Doji", 1, F::BearishReversal}},
    {"BullishStrongLine", {"Bullish Strong Line", "Yorikiri Sen", 1, F::BullishReversalOrContinuation}},
    {"BearishBelthold", {"Bearish Belt Hold", "Yorikiri", 1, F::BearishReversal}},
    {"SouthernDoji", {"Southern Doji", "Minami no Doji", 1, F::BullishReversal}},
    {"HangingMan", {"Hanging Man", "kubitsuri", 1, F::BearishReversal}},
    {"TakuriLine", {"Takuri Line", "takuri", 1, F::BullishReversal}},
    {"BullishBeltHold", {"Bullish Belt Hold", "Yorikiri", 1, F::BullishReversal}},
    {"OneCandleShootingStar", {"One-Candle Shooting Star", "Nagare Boshi", 1, F::BearishReversal}},
    {"HomingPigeon", {"Homing Pigeon", "shita banare kobato gaeshi", 2, F::BullishReversal}},
    {"TweezersBottom", {"Tweezers Bottom", "Kenukizoko", 2, F::BullishReversal}},
    {"TwoBlackGappingCandles", {"Two Black Gapping Candles", "Nihon no kuroi madoake r\u014dsoku ashi", 2, F::BearishContinuation}},
    {"DarkCloudCover", {"Dark Cloud Cover", "Kumo no Ura", 2, F::BearishReversal}},
    {"BearishEngulfing", {"Bearish Engulfing", "Tsutsumi", 2, F::BearishReversal}},
    {"BearishHaramiCross", {"Bearish Harami Cross", "Harami yose sen", 2, F::BearishReversal}},
    {"Piercing", {"Piercing", "kirikomi", 2, F::BullishReversal}},
    {"BullishHaramiCross", {"Bullish Harami Cross", "Harami yose sen", 2, F::BullishReversal}},
    {"BullishSeparatingLines", {"Bullish Separating Lines", "Iki Chigai Sen", 2, F::BullishContinuation}},
    {"TurnUp", {"Turn UP", "Arawareru", 2, F::BullishReversal}},
    {"FallingWindow", {"Falling Window", "Shitakage", 2, F::BearishContinuation}},
    {"BullishEngulfing", {"Bullish Engulfing", "Tsutsumi", 2, F::BullishReversal}},
    {"BullishHarami", {"Bullish Harami", "Harami", 2, F::BullishReversal}},
    {"BearishDojiStar", {"Bearish Doji Star", "Doji Bike", 2, F::BearishReversal}},
    {"KickingUp", {"Kicking Up", "Keri Ashi", 2, F::BullishReversalOrContinuation}},
    {"MatchingLow", {"Matching Low", "Niten Zoko / Knuki", 2, F::BullishReversal}},
    {"BullishTasukiLine", {"Bullish Tasuki Line", "Tasuki", 2, F::BullishReversal}},
    {"BearishMeetingLines", {"Bearish Meeting Lines", "Deaisen", 2, F::BearishReversal}},
    {"BearishHarami", {"Bearish Harami", "Harami", 2, F::BearishReversal}},
    {"RisingWindow", {"Rising Window", "Agarikumo", 2, F::BullishContinuation}},
    {"InvertedHammer", {"Inverted Hammer", "Tohba", 2, F::BullishReversal}},
    {"TurnDown", {"Turn Down", "Kotowaru", 2, F::BearishReversal}},
    {"InNeck", {"In Neck", "Irikubi", 2, F::BearishContinuation}},
    {"Thrusting", {"Thrusting", "Sashikomi", 2, F::BearishContinuation}},
    {"BearishSeparatingLines", {"Bearish Separating Lines", "Iki Chigai Sen", 2, F::BearishContinuation}},
    {"TweezersTop", {"Tweezers Top", "Kenukitenjo", 2, F::BearishReversal}},
    {"DescendingHawk", {"Descending Hawk", "kakouchu no taka", 2, F::BearishReversal}},
    {"BullishMeetingLines", {"Bullish Meeting Lines", "Deaisen", 2, F::BullishReversal}},
    {"MatchingHigh", {"Matching High", "Niten Tenjo", 2, F::BearishReversal}},
    {"BullishDojiStar", {"Bullish Doji Star", "Doji Bike", 2, F::BullishReversal}},
    {"OnNeck", {"On Neck", "Atekubi", 2, F::BearishContinuation}},
    {"TwoCandleShootingStar", {"Two Candle Shooting Star", "Nagare Boshi", 2, F::BearishReversal}},
    {"KickingDown", {"Kicking Down", "Keri Ashi", 2, F::BearishReversalOrContinuation}},
    {"BearishTasukiLine", {"Bearish Tasuki Line", "Tasuki", 2, F::BearishReversal}},
    {"MorningDojiStar", {"Morning Doji Star", "Ake no myojyo doji bike", 3, F::BullishReversal}},
    {"AdvanceBlock", {"Advance Block", "Sakizumari", 3, F::BearishReversal}},
    {"Collapsingdojistar", {"Collapsing Doji Star", "H\u014dkai suru D\u014dj\u012b Sut\u0101", 3, F::BearishReversal}},
    {"EveningStar", {"Evening Star", "Sankawa yoi no myojyo", 3, F::BearishReversal}},
    {"ThreeOutsideDown", {"Three Outside Down", "Sanpei Gaishi", 3, F::BearishReversal}},
    {"MorningStar", {"Morning Star", "Sankawa ake no myojyo", 3, F::BullishReversal}},
    {"UpsideGapTwoCrows", {"Upside Gap Two Crows", "shita banare niwa garasu", 3, F::BearishReversal}},
    {"UniqueThreeRiverBottom", {"Unique Three River Bottom", " sankawa soko zuka", 3, F::BullishReversal}},
    {"ThreeBlackCrows", {"Three Black Crows", "Sanba Garasu", 3, F::BearishReversal}},
    {"ThreeInsideDown", {"Three Inside Down", "Sanpei Fukakudari", 3, F::BearishReversal}},
    {"ThreeWhiteSoldiers", {"Three White Soldiers", "Sanpei", 3, F::BullishReversal}},
    {"BullishTriStar", {"Bullish Tri-Star", "Santen boshi", 3, F::BullishReversal}},
    {"ThreeOutsideUp", {"Three Outside Up", "Sanpei Gaishi", 3, F::BullishReversal}},
    {"BearishTriStar", {"Bearish Tri-Star", "santen boshi", 3, F::BearishReversal}},
    {"DownsideGapThreemethods", {"Downside Gap Three Methods", "Kyoku no santen boshi", 3, F::BearishContinuation}},
    {"BearishAbandonedBaby", {"Bearish Abandoned Baby", "Sute go", 3, F::BearishReversal}},
    {"UpsideGapThreeMethods", {"Upside Gap Three Methods", "Uwa banare tasuki", 3, F::BullishContinuation}},
    {"DownsideTasukiGap", {"Downside Tasuki Gap", "Shita banare tasuki", 3, F::BearishContinuation}},
    {"BullAbandonedBaby", {"Bullish Abandoned Baby", "Sute go", 3, F::BullishReversal}},
    {"IdenticalThreeCrows", {"Identical Three Crows", "Doji sanba garasu", 3, F::BearishReversal}},
    {"Deliberation", {"Deliberation", "Sakizumari", 3, F::BearishReversal}},
    {"TwoCrows", {"Two Crows", "Niwa Garasu", 3, F::BearishReversal}},
    {"BearSideBySideWhiteLines", {"Bearish Side by Side White Lines", "Narabi aka", 3, F::BearishContinuation}},
    {"BullSidebySideWhiteLines", {"Bullish Side by Side White Lines", "Uwappanare narabi aka", 3, F::BullishContinuation}},
    {"ThreeInsideUp", {"Three Inside Up", "Sanpei Fukajou", 3, F::BullishReversal}},
    {"ThreeStarsInTheSouth", {"Three Stars In The South", "Kyoku no santen boshi", 3, F::BullishReversal}},
    {"EveningDojiStar", {"Evening Doji Star", "Yoi no myojyo doji bike minamijyuji set", 3, F::BearishReversal}},
    {"UpsideTasukiGap", {"Upside Tasuki Gap", "Uwa banare tasuki", 3, F::BullishContinuation}},
    {"ConcealingBabySwallow", {"Concealing Baby Swallow", "kotsubame tsutsumi", 4, F::BullishReversal}},
    {"BearishThreeLineStrike", {"Bearish Three Line Strike", "Santeuchi", 4, F::BearishContinuation}},
    {"BullishThreeLineStrike", {"Bullish Three Line Strike", "Santeuchi", 4, F::BullishContinuation}},
}};

// index_of is a plain cast of the enumerator, so a value outside the enumeration would give an
// index at or past pattern_count; the ensure check rejects it before table is indexed.
const Named& entry(CandlePattern p) {
    const auto i = index_of(p);
    ensure(i < pattern_count, "candle pattern out of range");
    return table[i];
}

}  // namespace catalogue_info

// Both return views and references into the namespace-scope table, which has static storage, so
// callers may keep them for the life of the program.
std::string_view name(CandlePattern p) { return catalogue_info::entry(p).name; }
const PatternInfo& get_info(CandlePattern p) { return catalogue_info::entry(p).info; }

// The body edges do not depend on the candle's colour: open 10 and close 12 give top 12 and bottom
// 10, and open 12 with close 10 gives the same. std::fmax and std::fmin return the other operand
// when one is NaN.
double Bars::top(std::size_t k) const { return std::fmax(o(k), c(k)); }
double Bars::bottom(std::size_t k) const { return std::fmin(o(k), c(k)); }

// Measures the low's distance from the body and compares it with factor times the body length. A
// low below the bottom is the usual case, and a low above the top is measured from the top. A low
// on or inside the body edges gives false. Example: open 10, close 12, low 9 gives a shadow of 1
// against a body of 2, so factor 0.5 passes (1 >= 1) and factor 3 fails. With a zero body, any low
// strictly outside the body passes.
bool Bars::lower_shadow_at_least(std::size_t k, double factor) const {
    const double t = top(k), b = bottom(k), l = lo(k), bd = body(k);
    if (l < b) return b - l >= factor * bd;
    if (l > t) return l - t >= factor * bd;
    return false;
}

// Mirror of lower_shadow_at_least for the high: the high is measured from the top when above it,
// or from the bottom when below it. A high within the body edges gives false.
bool Bars::upper_shadow_at_least(std::size_t k, double factor) const {
    const double t = top(k), b = bottom(k), u = hi(k), bd = body(k);
    if (u > t) return u - t >= factor * bd;
    if (u < b) return b - u >= factor * bd;
    return false;
}

// A normal body maps bottom to 0 and top to 100. For body 10..12: x = 11 gives 50, x = 13 gives
// 150 and x = 9 gives -50. Values outside 0..100 are kept, and callers compare against them.
double Bars::body_pos(double x, std::size_t k) const {
    constexpr double eps = 2.220446049250313e-16;
    const double t = top(k), b = bottom(k), open_k = o(k);
    // A body shorter than the double epsilon cannot serve as a divisor. The position is then
    // measured from the open as a percentage of |open|, with |open| floored at 1e-10. A price at
    // the open counts as the middle (50). With open 100, x = 99 gives -1 and x = 101 gives 101, so
    // below stays negative and above stays over 100, as with a real body.
    if (t - b < eps) {
        const double scale = std::fabs(open_k) > 1e-10 ? std::fabs(open_k) : 1e-10;
        if (std::fabs(x - open_k) < eps) return 50.0;
        if (x < open_k) return (open_k - x) / scale * -100.0;
        if (x > open_k) return (x - open_k) / scale * 100.0 + 100.0;
        // Reached only when all three comparisons are false, as when x or the open is NaN.
        return std::nan("");
    }
    return (x - b) / (t - b) * 100.0;
}

// These read the state exactly as the caller passed it. Bars does not check that the state matches
// position h.
double Bars::trend() const { return state.ema_state.ema[2]; }
double Bars::body_avg() const { return state.ema_state.ema_body; }
double Bars::range_avg() const { return state.ema_state.ema_line; }

bool calc(CandlePattern p, common::Slice open, common::Slice high, common::Slice low,
          common::Slice close, std::size_t h, const pattern_test::State& state,
          const registry::CandleBits* records, std::size_t count) {
    // A pattern of n bars has n + 1 records because records[0] belongs to the bar before the
    // pattern. For a two-bar pattern, count must be 3.
    const std::size_t n = get_info(p).bars;
    ensure(count == n + 1 && records != nullptr, "pattern test: wrong number of records");
    // h >= n keeps pos(0) = h - n from wrapping below zero. h must be below the size of all four
    // series because pos(n) = h is the largest position read. Example: a two-bar pattern at h = 5
    // reads positions 3, 4 and 5.
    ensure(h >= n && h < open.size() && h < high.size() && h < low.size() && h < close.size(),
           "pattern test: bar position outside the series");
    // Bars keeps a reference to state and a pointer to records without copying them, so it is
    // valid only within this call.
    const Bars b{open, high, low, close, h, n, state, records};
    // Dispatch uses the table's bar count, not the enumerator, so a pattern goes to the test file
    // for its catalogued length.
    switch (n) {
        case 1: return one_bar::calc(p, b);
        case 2: return two_bar::calc(p, b);
        case 3: return three_bar::calc(p, b);
        case 4: return four_bar::calc(p, b);
    }
    // Reached only if a table entry has a bar count other than 1 to 4.
    internal_error("pattern test: unsupported pattern length");
}

}  // namespace kelvox::candle_indicators::candle_patterns
