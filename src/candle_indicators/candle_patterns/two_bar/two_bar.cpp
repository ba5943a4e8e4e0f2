// Confirmation tests of the two-bar patterns.
#include <cmath>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"
#include "candle_indicators/registry.hpp"

namespace kelvox::candle_indicators::candle_patterns::two_bar {

namespace harami {

// High and low of bar 2 both inside bar 1's body, from the record's cache
// where it holds them.
inline bool doji_inside_body(const Bars& b) {
    // In a two-bar pattern, records[2] is the newest bar's record. Bars 1 and 2 supply the current
    // and previous prices for a fresh evaluation.
    const registry::CandleBits& r = b.records[2];
    const registry::BarPrices cur{b.o(2), b.hi(2), b.lo(2), b.c(2)};
    const registry::BarPrices prev{b.o(1), b.hi(1), b.lo(1), b.c(1)};
    // Uses property k from the record's cache when its lazy_computed bit is set, and otherwise
    // evaluates it from the prices. The record is const, so a fresh result is not stored back.
    auto prop = [&](unsigned k) {
        const auto bit = static_cast<std::uint16_t>(1u << k);
        if (r.lazy_computed & bit) return (r.lazy_value & bit) != 0;
        return registry::evaluate_property(k, cur, prev);
    };
    return prop(5) && prop(8);
}

}  // namespace harami

// Bars 1 and 2 are the pattern's own bars. Bar 0, the one before, is not read here.
bool calc(CandlePattern p, const Bars& b) {
    using P = CandlePattern;
    switch (p) {
        case P::TweezersBottom:
            // These equality tests compare doubles exactly, so only prices with identical values
            // match.
            return b.lo(1) == b.lo(2);
        case P::TweezersTop:
            return b.hi(1) == b.hi(2);
        case P::BullishSeparatingLines:
        case P::BearishSeparatingLines:
            return b.o(1) == b.o(2);
        case P::MatchingLow:
        case P::MatchingHigh:
        case P::BearishMeetingLines:
        case P::BullishMeetingLines:
            return b.c(1) == b.c(2);
        case P::OnNeck:
            return b.c(2) == b.lo(1);
        case P::TurnUp:
            return b.hi(1) > b.trend() && b.o(1) < b.trend() && b.o(2) > b.trend();
        case P::TurnDown:
            return b.lo(1) < b.trend() && b.o(1) > b.trend() && b.o(2) < b.trend();
        case P::FallingWindow:
            return b.c(1) < b.trend();
        case P::RisingWindow:
            return b.c(1) > b.trend();
        case P::InvertedHammer:
            return !(b.o(2) > b.c(1));
        case P::InNeck:
            // Bar 2 must close no more than 15% up bar 1's body. A close below the body gives a
            // negative position and passes.
            return !(b.body_pos(b.c(2), 1) > 15.0);
        case P::TwoCandleShootingStar:
            return b.upper_shadow_at_least(2, 2.5);
        case P::BullishHarami: {
            // Equal lows reject the pattern before any record bits are read.
            if (b.lo(1) == b.lo(2)) return false;
            // 0xF shifted by 6 covers bits 6 through 9 of the newest record's mandatory mask. If
            // any of them is set, the pattern is rejected when harami::doji_inside_body holds.
            const std::uint32_t doji_0_to_3 = 0xFu << 6;
            if (b.records[2].mandatory & doji_0_to_3) return !harami::doji_inside_body(b);
            return true;
        }
        default:
            return true;
    }
}

}  // namespace kelvox::candle_indicators::candle_patterns::two_bar
