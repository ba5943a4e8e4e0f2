// A bar's true range against the previous close, in the two forms the
// indicators name.
#pragma once
#include <cmath>

#include "math/lane_vector.hpp"

namespace kelvox::indicators::true_range {

// high - low, replaced by |high - pc| and then by |low - pc| where those are
// larger. Plain greater-than tests, so a NaN candidate never wins: a NaN
// previous close gives high - low, a NaN high or low gives NaN.
inline double by_distances(double high, double low, double pc) {
    double r = high - low;
    const double a = std::fabs(high - pc);
    if (a > r) r = a;
    const double b = std::fabs(low - pc);
    if (b > r) r = b;
    return r;
}

// max(high, pc) - min(low, pc), both ignoring a NaN operand: equal to
// by_distances on every bar with low <= high and neither NaN.
inline double by_extremes(double high, double low, double pc) {
    return math::max_num(high, pc) - math::min_num(low, pc);
}

}  // namespace kelvox::indicators::true_range
