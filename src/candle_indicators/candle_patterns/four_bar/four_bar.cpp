// Confirmation tests of the four-bar patterns.
#include <cmath>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"

namespace kelvox::candle_indicators::candle_patterns::four_bar {

bool calc(CandlePattern p, const Bars& b) {
    using P = CandlePattern;
    switch (p) {
        case P::ConcealingBabySwallow:
            return b.lo(3) == b.c(3);
        case P::BearishThreeLineStrike:
        case P::BullishThreeLineStrike: {
            // The span from the first line's open to the second line's close.
            const double up = std::fmax(b.o(1), b.c(2));
            const double down = std::fmin(b.o(1), b.c(2));
            const double top = b.top(4), bottom = b.bottom(4);
            return top >= up && bottom <= down && !(top == up && bottom == down);
        }
        default:
            return true;
    }
}

}  // namespace kelvox::candle_indicators::candle_patterns::four_bar
