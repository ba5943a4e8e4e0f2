// The seven-tap Hilbert FIR of the cycle indicators: the quadrature of a
// series from its newest value r0 and the values two, four and six bars
// back. Written once for doubles and lane packs, so every path rounds
// alike: each fused multiply-add adds to a separately rounded product, and
// the two halves are added last.
#pragma once
#include "kernels/packs.hpp"

namespace kelvox::kernels::hilbert_fir {

inline constexpr double tap0 = 0.0962;
inline constexpr double tap2 = 0.5769;

// fma(r0, 0.0962, r2 * 0.5769) + fma(r4, -0.5769, r6 * -0.0962).
template <class D>
inline D quadrature(const D& r0, const D& r2, const D& r4, const D& r6) {
    using lane_packs::splat;
    const D near = lane_packs::fma(r0, splat<D>(tap0), r2 * splat<D>(tap2));
    const D far = lane_packs::fma(r4, splat<D>(-tap2), r6 * splat<D>(-tap0));
    return near + far;
}

}  // namespace kelvox::kernels::hilbert_fir
