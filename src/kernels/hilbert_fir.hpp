// The seven-tap Hilbert FIR of the cycle indicators: the quadrature of a
// series from its newest value r0 and the values two, four and six bars
// back. Written once for doubles, lane packs and lane vectors, so every path
// rounds alike: each fused multiply-add adds to a separately rounded
// product, and the two halves are added last.
#pragma once
#include <type_traits>

#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::kernels::hilbert_fir {

inline constexpr double tap0 = 0.0962;
inline constexpr double tap2 = 0.5769;

namespace detail {
// A lane pack is a vector type, not a class: it takes the packs' maths.
template <class D>
inline constexpr bool is_pack = !std::is_class_v<D> && !std::is_same_v<D, double>;

template <class D>
inline D constant(double x) {
    if constexpr (is_pack<D>)
        return lane_packs::splat<D>(x);
    else
        return D(x);
}
template <class D>
inline D fused(const D& a, const D& b, const D& c) {
    if constexpr (is_pack<D>)
        return lane_packs::fma(a, b, c);
    else
        return math::fma(a, b, c);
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
