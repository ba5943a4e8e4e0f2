// The directional movement index of two directional sums, for DX and for
// the averages of it (ADX, ADXR).
#pragma once
#include "kernels/packs.hpp"

namespace kelvox::kernels::directional {

// (|up - down| * 100) / (up + down), the product first, then the larger of
// it and 0: a NaN quotient gives 0. For a double or a lane pack.
template <class D>
inline D index(D up, D down) {
    namespace lp = lane_packs;
    const D hundred = D{} + 100.0;
    const D q = (lp::abs(up - down) * hundred) / (up + down);
    return lp::max_or_second(q, D{});
}

}  // namespace kelvox::kernels::directional
