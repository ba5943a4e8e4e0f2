// Lanes for the lane-kernel tests: series, periods and the comparison that
// treats any NaN as any other.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

#include "check.hpp"
#include "kernels/packs.hpp"

namespace lane_cases {

inline const double qnan = std::numeric_limits<double>::quiet_NaN();
inline const double inf = std::numeric_limits<double>::infinity();

// Lane k's series: its own shape and magnitude, a non-finite value in a few
// lanes, long enough for `steps` values after a history of `history`.
inline std::vector<double> lane_series(std::size_t k, std::size_t history, std::size_t steps) {
    std::vector<double> x(history + steps + 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 40.0 + 15.0 * std::sin(0.37 * double(i) + double(k)) + double(k) * 1e3 + 1e-3 * double(i % 11);
    if (k % 5 == 3 && x.size() > 6) x[x.size() / 2] = qnan;
    if (k % 7 == 6 && x.size() > 6) x[x.size() / 3] = inf;
    return x;
}

inline std::uint64_t lane_period(std::size_t k) { return 1 + (k * 5) % 13; }

// Equal bits, except that any NaN matches any NaN: which of two NaN operands
// an add passes on is the compiler's choice of operand order, on every path.
inline bool alike(double a, double b) { return check::same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }
inline bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!alike(a[i], b[i])) return false;
    return true;
}

// A kernel's run against its single series at every geometry: calls
// each.template operator()<W, V>(steps) for lane counts 1, 2, 4, 8 and 16 at
// each pack width V of 1, 2 and 4 the target has, for every step count.
template <class Each>
void every_width(std::initializer_list<std::size_t> step_counts, const Each& each) {
    const auto lane_counts = [&]<std::size_t V>(std::size_t steps) {
        if constexpr (V <= kelvox::kernels::lane_packs::native_width) {
            each.template operator()<1, V>(steps);
            each.template operator()<2, V>(steps);
            each.template operator()<4, V>(steps);
            each.template operator()<8, V>(steps);
            each.template operator()<16, V>(steps);
        }
    };
    for (std::size_t steps : step_counts) {
        lane_counts.template operator()<1>(steps);
        lane_counts.template operator()<2>(steps);
        lane_counts.template operator()<4>(steps);
    }
}

}  // namespace lane_cases
