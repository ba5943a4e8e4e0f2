// Confirmation tests of the one-bar patterns.
#include "candle_indicators/candle_patterns/candle_patterns.hpp"

namespace kelvox::candle_indicators::candle_patterns::one_bar {

bool calc(CandlePattern p, const Bars& b) {
    switch (p) {
        case CandlePattern::BearishStrongLine:
        case CandlePattern::BullishStrongLine:
            return b.body(1) > 3.0 * b.body_avg();
        case CandlePattern::NorthernDoji:
            return b.lo(1) >= b.trend();
        case CandlePattern::SouthernDoji:
            return b.hi(1) <= b.trend();
        // Just above a quarter, so a shadow of exactly a quarter still counts as none.
        case CandlePattern::BearishBelthold:
            return !b.lower_shadow_at_least(1, 0.25000001);
        case CandlePattern::BullishBeltHold:
            return !b.upper_shadow_at_least(1, 0.25000001);
        case CandlePattern::HangingMan:
            return b.c(1) > b.trend() && b.o(1) > b.trend();
        case CandlePattern::TakuriLine:
            return b.lower_shadow_at_least(1, 3.0) && b.c(1) < b.trend() && b.o(1) < b.trend();
        default:
            return true;
    }
}

}  // namespace kelvox::candle_indicators::candle_patterns::one_bar
