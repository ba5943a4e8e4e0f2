// The lane arctangent: a rational approximation in the square of a reduced
// argument (reduction at 0.66 and tan(3 pi / 8), a degree-4 over degree-5
// rational function), branch-free over the lanes, for double and for
// LaneVector<L> alike: each lane computes exactly what the one-lane form
// computes for its value. Lane paths that use it agree with the single-series
// paths (which call the C library's atan) to within a few units in the last
// place, not bit for bit.
#pragma once
#include <cstdint>
#include <cstring>

#include "math/lane_vector.hpp"

namespace kelvox::math {

namespace lane_atan_detail {

inline constexpr double split = 0.66;
inline constexpr double tan3pi8 = 2.414213562373095;
inline constexpr double pi4 = 0.7853981633974483;
inline constexpr double pi2 = 1.5707963267948966;
inline constexpr double pi2_lost = 6.123233995736766e-17;  // pi / 2 minus its double
inline constexpr double pi4_lost = 3.061616997868383e-17;
inline constexpr double p4 = -0.8750608600031904, p3 = -16.157537187333652, p2 = -75.00855792314705,
                        p1 = -122.88666844901361, p0 = -64.85021904942025;
inline constexpr double q4 = 24.858464901423062, q3 = 165.02700983169885, q2 = 432.88106049129027,
                        q1 = 485.3903996359137, q0 = 194.5506571482614;

// r with its sign bit exclusive-ored with z's.
inline double flip_sign(double r, double z) {
    std::uint64_t a, b;
    std::memcpy(&a, &r, 8);
    std::memcpy(&b, &z, 8);
    a ^= b & (std::uint64_t{1} << 63);
    std::memcpy(&r, &a, 8);
    return r;
}
template <std::size_t L>
LaneVector<L> flip_sign(const LaneVector<L>& r, const LaneVector<L>& z) {
    using U = typename detail::LaneStorage<L>::U;
    U a, b;
    std::memcpy(&a, &r.v, sizeof(a));
    std::memcpy(&b, &z.v, sizeof(b));
    a ^= b & (std::uint64_t{1} << 63);
    LaneVector<L> out;
    std::memcpy(&out.v, &a, sizeof(a));
    return out;
}

}  // namespace lane_atan_detail

// atan(z) lane by lane; D is double or LaneVector<L>. NaN gives NaN, +-inf
// gives +-pi/2, -0 gives -0.
template <class D>
D lane_atan(const D& z) {
    namespace c = lane_atan_detail;
    const D a = abs(z);
    const auto reduced = a >= D(c::split);
    const auto moderate = D(c::tan3pi8) >= a;
    // Every candidate is computed; the masks choose (ordered comparisons:
    // a NaN takes the last, 0 / 0).
    const D x = select(reduced, select(moderate, (a - D(1.0)) / (a + D(1.0)), (D(0.0) - D(1.0)) / (D(0.0) + a)),
                       a / D(1.0));
    const D base = select(reduced, select(moderate, D(c::pi4), D(c::pi2)), D(0.0));
    const D lost = select(reduced, select(moderate, D(c::pi4_lost), D(c::pi2_lost)), D(0.0));
    const D w = x * x;
    D num = fma(w, D(c::p4), D(c::p3));
    num = fma(w, num, D(c::p2));
    num = fma(w, num, D(c::p1));
    num = fma(w, num, D(c::p0));
    D den = w + D(c::q4);
    den = fma(w, den, D(c::q3));
    den = fma(w, den, D(c::q2));
    den = fma(w, den, D(c::q1));
    den = fma(w, den, D(c::q0));
    const D t = fma(num / den, w, D(1.0));
    const D r = lost + (base + x * t);
    return c::flip_sign(r, z);
}

}  // namespace kelvox::math
