// The seven-tap Hilbert FIR of the cycle indicators: the quadrature of a
// series from its newest value r0 and the values two, four and six bars
// back. Written once for doubles and lane packs, so every path rounds alike:
// each fused multiply-add adds to a separately rounded product, and the two
// halves are added last.
#pragma once
#include <type_traits>

#include "kernels/packs.hpp"

namespace kelvox::kernels::hilbert_fir {

inline constexpr double tap0 = 0.0962;
inline constexpr double tap2 = 0.5769;

namespace detail {
// A class type (a lane path not yet on packs) brings its own constant
// constructor and fused multiply-add, found by argument.
template <class D>
inline D constant(double x) {
    if constexpr (std::is_class_v<D>)
        return D(x);
    else
        return lane_packs::splat<D>(x);
}
template <class D>
inline D fused(const D& a, const D& b, const D& c) {
    if constexpr (std::is_class_v<D>)
        return fma(a, b, c);
    else
        return lane_packs::fma(a, b, c);
}
}  // namespace detail

// fma(r0, 0.0962, r2 * 0.5769) + fma(r4, -0.5769, r6 * -0.0962).
template <class D>
inline D quadrature(const D& r0, const D& r2, const D& r4, const D& r6) {
    using detail::constant;
    const D near = detail::fused(r0, constant<D>(tap0), r2 * constant<D>(tap2));
    const D far = detail::fused(r4, constant<D>(-tap2), r6 * constant<D>(-tap0));
    return near + far;
}

}  // namespace kelvox::kernels::hilbert_fir
