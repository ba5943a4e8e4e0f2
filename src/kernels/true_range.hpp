// A bar's true range against the previous close, in the two forms the
// indicators name, and the fetch ahead of the bar loops that take it.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kelvox::kernels::true_range {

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

// max(high, pc) - min(low, pc), both ignoring a NaN operand (maxNum and
// minNum as compares and selects): equal to by_distances on every bar with
// low <= high and neither NaN. D is a double or a lane pack, lane by lane the
// same selections, so the same bits.
template <class D>
inline D by_extremes(D high, D low, D pc) {
    const D hi = ((pc > high) | (high != high)) ? pc : high;
    const D lo = ((pc < low) | (low != low)) ? pc : low;
    return hi - lo;
}

// Which form a path takes where the two differ: the distances form of the
// single-series paths, or the extremes form of some multi-asset paths.
enum class Range { Distances, Extremes };

template <Range R>
inline double by(double high, double low, double pc) {
    if constexpr (R == Range::Extremes)
        return by_extremes(high, low, pc);
    else
        return by_distances(high, low, pc);
}

// Fetches the line `ahead` values past p into the cache. The address is
// formed as an integer: it may lie past the end of the array.
inline void fetch(const double* p, std::size_t ahead) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + ahead * sizeof(double)));
}

}  // namespace kelvox::kernels::true_range
