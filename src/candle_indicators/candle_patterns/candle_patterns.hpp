// The 77 candlestick patterns: their names, static information and the
// numeric confirmation test that each runs after its bar conditions match.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "candle_indicators/candle_types.hpp"
#include "core/common.hpp"

namespace kelvox::candle_indicators::pattern_test {
struct State;
}
namespace kelvox::candle_indicators::registry {
struct CandleBits;
}

namespace kelvox::candle_indicators::candle_patterns {

using types::ForecastType;

enum class CandlePattern : std::uint8_t {
    Hammer, GappingDownDoji, BearishStrongLine, GappingUpDoji, NorthernDoji, BullishStrongLine,
    BearishBelthold, SouthernDoji, HangingMan, TakuriLine, BullishBeltHold, OneCandleShootingStar,
    HomingPigeon, TweezersBottom, TwoBlackGappingCandles, DarkCloudCover, BearishEngulfing,
    BearishHaramiCross, Piercing, BullishHaramiCross, BullishSeparatingLines, TurnUp, FallingWindow,
    BullishEngulfing, BullishHarami, BearishDojiStar, KickingUp, MatchingLow, BullishTasukiLine,
    BearishMeetingLines, BearishHarami, RisingWindow, InvertedHammer, TurnDown, InNeck, Thrusting,
    BearishSeparatingLines, TweezersTop, DescendingHawk, BullishMeetingLines, MatchingHigh,
    BullishDojiStar, OnNeck, TwoCandleShootingStar, KickingDown, BearishTasukiLine, MorningDojiStar,
    AdvanceBlock, Collapsingdojistar, EveningStar, ThreeOutsideDown, MorningStar, UpsideGapTwoCrows,
    UniqueThreeRiverBottom, ThreeBlackCrows, ThreeInsideDown, ThreeWhiteSoldiers, BullishTriStar,
    ThreeOutsideUp, BearishTriStar, DownsideGapThreemethods, BearishAbandonedBaby,
    UpsideGapThreeMethods, DownsideTasukiGap, BullAbandonedBaby, IdenticalThreeCrows, Deliberation,
    TwoCrows, BearSideBySideWhiteLines, BullSidebySideWhiteLines, ThreeInsideUp,
    ThreeStarsInTheSouth, EveningDojiStar, UpsideTasukiGap, ConcealingBabySwallow,
    BearishThreeLineStrike, BullishThreeLineStrike,
};

inline constexpr std::size_t pattern_count = 77;

struct PatternInfo {
    std::string_view full_name;
    std::string_view japanese_name;
    std::uint32_t bars;
    ForecastType forecast;
};

// The enumerator's name, e.g. "BearishEngulfing".
std::string_view name(CandlePattern p);
const PatternInfo& get_info(CandlePattern p);
constexpr std::size_t index_of(CandlePattern p) { return static_cast<std::size_t>(p); }

// The confirmation test of pattern p ending at position h: records[0] is the
// record of the bar before the pattern, records[count - 1] the newest. True
// when the pattern is confirmed (always for patterns without a test).
bool calc(CandlePattern p, common::Slice open, common::Slice high, common::Slice low,
          common::Slice close, std::size_t h, const pattern_test::State& state,
          const registry::CandleBits* records, std::size_t count);

// What the confirmation tests read: bar k (0 = the bar before the pattern,
// n = the newest) sits at position h - n + k of the series.
struct Bars {
    common::Slice open, high, low, close;
    std::size_t h;
    std::size_t n;
    const pattern_test::State& state;
    const registry::CandleBits* records;

    std::size_t pos(std::size_t k) const { return h - n + k; }
    double o(std::size_t k) const { return open[pos(k)]; }
    double hi(std::size_t k) const { return high[pos(k)]; }
    double lo(std::size_t k) const { return low[pos(k)]; }
    double c(std::size_t k) const { return close[pos(k)]; }
    double top(std::size_t k) const;
    double bottom(std::size_t k) const;
    double body(std::size_t k) const { return top(k) - bottom(k); }
    double total_shadow(std::size_t k) const { return (hi(k) - top(k)) + (bottom(k) - lo(k)); }
    bool lower_shadow_at_least(std::size_t k, double factor) const;
    bool upper_shadow_at_least(std::size_t k, double factor) const;
    // Position of x within the body of bar k in percent (0 at the bottom).
    double body_pos(double x, std::size_t k) const;
    double trend() const;      // trend average after the newest bar
    double body_avg() const;   // body average before the newest bar
    double range_avg() const;  // range average before the newest bar
};

// Per-length tests; each returns true for the patterns of its length that
// have no test of their own.
namespace one_bar { bool calc(CandlePattern p, const Bars& b); }
namespace two_bar { bool calc(CandlePattern p, const Bars& b); }
namespace three_bar { bool calc(CandlePattern p, const Bars& b); }
namespace four_bar { bool calc(CandlePattern p, const Bars& b); }

}  // namespace kelvox::candle_indicators::candle_patterns
