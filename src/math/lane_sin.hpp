// The lane sine: reduction to a quadrant with a three-part pi / 2 and the
// sine and cosine kernel polynomials, for double and LaneVector<L> alike
// (each lane computes exactly what the one-lane form computes for its
// value). Lane paths that use it agree with the single-series paths (the C
// library's sin and cos) to within a few units in the last place.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math/lane_vector.hpp"

namespace kelvox::math {

namespace lane_sin_detail {

inline constexpr double two_over_pi = 0.6366197723675814;
inline constexpr double pi2_a = 1.5707963109016418, pi2_b = 1.5893254712295857e-08, pi2_c = 6.123233995736766e-17;
inline constexpr double s1 = -0.1666666666666663, s2 = 0.008333333333322118, s3 = -0.0001984126982958954,
                        s4 = 2.7557313621385722e-06, s5 = -2.5050747762857807e-08, s6 = 1.5896230157654656e-10;
inline constexpr double k2 = 0.041666666666666595, k3 = -0.0013888888888873056, k4 = 2.4801587288851704e-05,
                        k5 = -2.755731417929674e-07, k6 = 2.087570084197473e-09, k7 = -1.1358536521387682e-11;

// The quadrant number as a signed count: saturating, 0 for NaN.
inline std::int64_t quadrant(double kd) {
    if (kd != kd) return 0;
    if (kd >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(kd);
}

inline double one(double x) {
    const double a = std::fabs(x);
    const double kd = std::round(a * two_over_pi);  // halves away from zero
    const std::int64_t ki = quadrant(kd);
    double r = std::fma(kd, -pi2_a, a);
    r = std::fma(kd, -pi2_b, r);
    r = std::fma(kd, -pi2_c, r);
    const double w = r * r;
    double u = std::fma(w, s6, s5);
    u = std::fma(w, u, s4);
    u = std::fma(w, u, s3);
    u = std::fma(w, u, s2);
    u = w * u;
    u = u + s1;
    double sine = r * std::fma(w, u, 1.0);
    double v = std::fma(w, k7, k6);
    v = std::fma(w, v, k5);
    v = std::fma(w, v, k4);
    v = std::fma(w, v, k3);
    v = std::fma(w, v, k2);
    const double h = std::fma(-0.5, w, 1.0);
    double cosine = std::fma(w * w, v, h);
    // Beyond 2^55 quadrants the reduction has no bits left: sin 0, cos 1.
    const bool lost = ki > (std::int64_t{1} << 55) && a <= std::numeric_limits<double>::max();
    sine = lost ? 0.0 : sine;
    cosine = lost ? 1.0 : cosine;
    const double value = (ki & 1) ? cosine : sine;
    std::uint64_t bits, sign;
    std::memcpy(&bits, &value, 8);
    std::memcpy(&sign, &x, 8);
    bits ^= (sign & (std::uint64_t{1} << 63)) ^ ((static_cast<std::uint64_t>(ki) & 2) << 62);
    double out;
    std::memcpy(&out, &bits, 8);
    return out;
}

}  // namespace lane_sin_detail

inline double lane_sin(double x) { return lane_sin_detail::one(x); }

template <std::size_t L>
LaneVector<L> lane_sin(const LaneVector<L>& x) {
    LaneVector<L> r;
    for (std::size_t i = 0; i < L; ++i) r[i] = lane_sin_detail::one(x[i]);
    return r;
}

}  // namespace kelvox::math
