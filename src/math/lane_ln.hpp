// The natural logarithm evaluated on whole lane vectors, without a library
// call per lane: the exponent taken from the bits, the mantissa folded into
// [sqrt(2) / 2, sqrt(2)), ln m = 2 atanh(s) with s = (m - 1) / (m + 1) by an
// odd series in s up to s^15 (Horner, fused), and k ln 2 added in two parts.
// For positive normal arguments it agrees with the C library's log to within
// 2e-14 over [0.001 / 1.999, 1.999 / 0.001] (the arguments the Fisher
// transforms give it); a NaN argument gives NaN. Every lane computes
// exactly what the scalar form computes for its value, at every width.
#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "math/lane_vector.hpp"

namespace kelvox::math {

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
    const D s = (m + D(-1.0)) / (m + D(1.0));
    const D z = s * s;
    D q = fma(D(c::c15), z, D(c::c13));
    q = fma(q, z, D(c::c11));
    q = fma(q, z, D(c::c9));
    q = fma(q, z, D(c::c7));
    q = fma(q, z, D(c::c5));
    q = fma(q, z, D(c::c3));
    q = fma(q, z, D(1.0));
    D y = s * q;
    y = y + y;
    y = fma(k, D(c::ln2_lo), y);
    return fma(k, D(c::ln2_hi), y);
}

inline double lane_ln(double r) {
    namespace c = ln_constants;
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
}

template <std::size_t L>
LaneVector<L> lane_ln(const LaneVector<L>& r) {
    namespace c = ln_constants;
    using F = typename LaneVector<L>::Raw;
    using I = typename LaneMask<L>::Raw;
    const I b = (I)r.v;
    const I e = (b >> 52) & 0x7FF;
    const F m0 = (F)((b & (std::int64_t)c::mantissa_bits) | (std::int64_t)c::one_bits);
    const I fold = m0 >= F{} + c::sqrt2;
    const F m = fold ? m0 * 0.5 : m0;
    const I k = fold ? e - 1022 : e - 1023;
    const LaneVector<L> y = ln_folded(LaneVector<L>(m), LaneVector<L>(__builtin_convertvector(k, F)));
    return LaneVector<L>(r.v != r.v ? r.v : y.v);
}

}  // namespace kelvox::math
