// Confirmation tests of the three-bar patterns.
#include <cmath>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"

namespace kelvox::candle_indicators::candle_patterns::three_bar {

namespace side_by_side {

// The two white lines open and close level with each other.
inline bool level(const Bars& b) {
    // The tolerance is 5% of the range average, so range_avg 2 gives 0.1. The closes must be
    // within it. The opens are written as !(>), so a NaN difference passes for the opens but fails
    // for the closes.
    const double near = 0.05 * b.range_avg();
    return std::fabs(b.c(2) - b.c(3)) <= near && !(std::fabs(b.o(2) - b.o(3)) > near);
}

}  // namespace side_by_side

bool calc(CandlePattern p, const Bars& b) {
    using P = CandlePattern;
    switch (p) {
        case P::MorningDojiStar:
        case P::MorningStar:
            // Bar 3 must close above the midpoint of bar 1's body. For body 10..14, a close of
            // 12.5 is at 62.5%.
            return b.body_pos(b.c(3), 1) > 50.0;
        case P::EveningStar:
        case P::EveningDojiStar:
            return b.body_pos(b.c(3), 1) < 50.0;
        case P::AdvanceBlock: {
            const double s1 = b.total_shadow(1);
            return s1 < b.total_shadow(2) && s1 < b.total_shadow(3);
        }
        case P::UpsideGapTwoCrows:
        case P::UpsideTasukiGap:
            return b.c(3) > b.c(1);
        case P::DownsideTasukiGap:
            return b.c(3) < b.c(1);
        case P::TwoCrows:
        case P::DownsideGapThreemethods:
        case P::UpsideGapThreeMethods: {
            // Bar 3's close must lie within bar 1's body, edges included, whichever way bar 1
            // runs.
            const double o1 = b.o(1), c1 = b.c(1), c3 = b.c(3);
            if (o1 < c1) return o1 <= c3 && c3 <= c1;
            return c1 <= c3 && c3 <= o1;
        }
        case P::IdenticalThreeCrows:
            // Both opens must sit within 5 points of the bottom of the previous bar's body, on
            // either side.
            return std::fabs(b.body_pos(b.o(2), 1)) <= 5.0 && std::fabs(b.body_pos(b.o(3), 2)) <= 5.0;
        case P::Deliberation:
            // Written as !(>) so an equal body, or a NaN comparison, still passes.
            return !(b.body(3) > b.body(1));
        case P::BearSideBySideWhiteLines:
            return !(b.body(1) < b.body(2)) && !(b.body(1) < b.body(3)) && b.lo(1) > b.hi(3) &&
                   side_by_side::level(b);
        case P::BullSidebySideWhiteLines:
            return !(b.body(1) < b.body(2)) && !(b.body(1) < b.body(3)) && b.hi(1) < b.lo(3) &&
                   side_by_side::level(b);
        default:
            return true;
    }
}

}  // namespace kelvox::candle_indicators::candle_patterns::three_bar
