// The lane maths: arctangent, natural logarithm and sine for a double and for
// a pack, lane by lane exactly what the double form computes for that value,
// at every width. They stand in for the C library's atan, log, sin and cos
// where a lane path names them: within a few units in the last place of the
// library, not bit for bit with it.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "kernels/packs.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelvox::kernels::lane_math {

namespace lp = lane_packs;

namespace detail {

// The bits of D as unsigned (or signed) 64-bit integers and back.
template <class D>
struct Bits;
template <>
struct Bits<double> {
    using U = std::uint64_t;
    using I = std::int64_t;
};
template <>
struct Bits<lp::Pack<2>> {
    typedef std::uint64_t U __attribute__((vector_size(16)));
    typedef std::int64_t I __attribute__((vector_size(16)));
};
template <>
struct Bits<lp::Pack<4>> {
    typedef std::uint64_t U __attribute__((vector_size(32)));
    typedef std::int64_t I __attribute__((vector_size(32)));
};

template <class T, class D>
inline T as(D x) {
    T t;
    static_assert(sizeof(T) == sizeof(D));
    std::memcpy(&t, &x, sizeof(T));
    return t;
}

// r with its sign bit exclusive-ored with z's.
template <class D>
inline D flip_sign(D r, D z) {
    using U = typename Bits<D>::U;
    U a = as<U>(r);
    a ^= as<U>(z) & (std::uint64_t{1} << 63);
    return as<D>(a);
}

}  // namespace detail

// ------------------------------------------------------------------ atan

namespace atan_constants {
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
}  // namespace atan_constants

// atan(z): a rational approximation in the square of a reduced argument
// (reduction at 0.66 and tan(3 pi / 8), a degree-4 over degree-5 rational
// function), branch-free over the lanes. NaN gives NaN, +-inf gives +-pi/2,
// -0 gives -0. D is a double or a pack.
template <class D>
inline D atan(D z) {
    namespace c = atan_constants;
    const auto k = [](double v) { return lp::splat<D>(v); };
    const D a = lp::abs(z);
    const auto reduced = a >= k(c::split);
    const auto moderate = k(c::tan3pi8) >= a;
    // Every candidate is computed; the masks choose (ordered comparisons: a
    // NaN takes the last, 0 / 0).
    const D x = lp::select(reduced, lp::select(moderate, (a - k(1.0)) / (a + k(1.0)), (k(0.0) - k(1.0)) / (k(0.0) + a)),
                           a / k(1.0));
    const D base = lp::select(reduced, lp::select(moderate, k(c::pi4), k(c::pi2)), k(0.0));
    const D lost = lp::select(reduced, lp::select(moderate, k(c::pi4_lost), k(c::pi2_lost)), k(0.0));
    const D w = x * x;
    D num = lp::fma(w, k(c::p4), k(c::p3));
    num = lp::fma(w, num, k(c::p2));
    num = lp::fma(w, num, k(c::p1));
    num = lp::fma(w, num, k(c::p0));
    D den = w + k(c::q4);
    den = lp::fma(w, den, k(c::q3));
    den = lp::fma(w, den, k(c::q2));
    den = lp::fma(w, den, k(c::q1));
    den = lp::fma(w, den, k(c::q0));
    const D t = lp::fma(num / den, w, k(1.0));
    const D r = lost + (base + x * t);
    return detail::flip_sign(r, z);
}

// ------------------------------------------------------------------ ln

namespace ln_constants {
inline constexpr double sqrt2 = 1.4142135623730951;
inline constexpr double ln2_hi = 0.6931471805599453;
inline constexpr double ln2_lo = 2.3190468138462996e-17;
inline constexpr double c15 = 0.06666666666666667, c13 = 0.07692307692307693, c11 = 0.09090909090909091,
                        c9 = 0.1111111111111111, c7 = 0.14285714285714285, c5 = 0.2, c3 = 0.3333333333333333;
inline constexpr std::uint64_t mantissa_bits = 0x000FFFFFFFFFFFFFull;
inline constexpr std::uint64_t one_bits = 0x3FF0000000000000ull;
}  // namespace ln_constants

// The series and the exponent's part, for folded mantissa m and exponent k.
template <class D>
inline D ln_folded(D m, D k) {
    namespace c = ln_constants;
    const auto v = [](double x) { return lp::splat<D>(x); };
    const D s = (m + v(-1.0)) / (m + v(1.0));
    const D z = s * s;
    D q = lp::fma(v(c::c15), z, v(c::c13));
    q = lp::fma(q, z, v(c::c11));
    q = lp::fma(q, z, v(c::c9));
    q = lp::fma(q, z, v(c::c7));
    q = lp::fma(q, z, v(c::c5));
    q = lp::fma(q, z, v(c::c3));
    q = lp::fma(q, z, v(1.0));
    D y = s * q;
    y = y + y;
    y = lp::fma(k, v(c::ln2_lo), y);
    return lp::fma(k, v(c::ln2_hi), y);
}

// ln(r): the exponent taken from the bits, the mantissa folded into
// [sqrt(2) / 2, sqrt(2)), ln m = 2 atanh(s) with s = (m - 1) / (m + 1) by an
// odd series in s up to s^15 (Horner, fused), and k ln 2 added in two parts.
// For positive normal arguments within 2e-14 of the C library's log over
// [0.001 / 1.999, 1.999 / 0.001] (the Fisher transforms' arguments); NaN
// gives NaN. D is a double or a pack.
template <class D>
inline D ln(D r) {
    namespace c = ln_constants;
    if constexpr (std::is_same_v<D, double>) {
        const std::uint64_t b = std::bit_cast<std::uint64_t>(r);
        const std::int64_t e = static_cast<std::int64_t>(b >> 52);
        double m = std::bit_cast<double>((b & c::mantissa_bits) | c::one_bits);
        double k;
        if (m >= c::sqrt2) {
            m = m * 0.5;
            k = static_cast<double>(e - 1022);
        } else {
            k = static_cast<double>(e - 1023);
        }
        const double y = ln_folded(m, k);
        return r != r ? r : y;
    } else {
        using I = typename detail::Bits<D>::I;
        const I b = detail::as<I>(r);
        const I e = (b >> 52) & 0x7FF;
        const D m0 = detail::as<D>((b & static_cast<std::int64_t>(c::mantissa_bits)) |
                                   static_cast<std::int64_t>(c::one_bits));
        const auto fold = m0 >= lp::splat<D>(c::sqrt2);
        const D m = fold ? m0 * 0.5 : m0;
        const I k = fold ? e - 1022 : e - 1023;
        const D y = ln_folded(m, __builtin_convertvector(k, D));
        return r != r ? r : y;
    }
}

// ------------------------------------------------------------------ sin

namespace sin_constants {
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
}  // namespace sin_constants

// sin(x) of one value: reduced by the quadrant in three parts of pi / 2,
// then the sine or the cosine polynomial of the reduced argument.
inline double sin_one(double x) {
    using namespace sin_constants;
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

// sin(x) lane by lane. D is a double or a pack.
template <class D>
inline D sin(D x) {
    if constexpr (std::is_same_v<D, double>) {
        return sin_one(x);
    } else {
        D r;
        for (std::size_t k = 0; k < lp::lanes_of<D>; ++k) r[k] = sin_one(x[k]);
        return r;
    }
}

}  // namespace kelvox::kernels::lane_math

#pragma GCC diagnostic pop
