// The phase rule of the sine-wave indicators: the phase of a one-bin
// transform (re, im) in [0, 2 pi], the arctangent branch while |re| > 0.001
// and +-pi by the sign of im otherwise (+pi for NaN), turned by pi where
// re < 0 and advanced by pi / 2. Written once for a double and a lane pack;
// `atan` is the C library's on the single-series paths and the lane
// arctangent in lanes.
#pragma once
#include "kernels/packs.hpp"

namespace kelvox::kernels::sine_phase {

inline constexpr double pi = 3.141592653589793;
inline constexpr double half_pi = 1.5707963267948966;
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double quarter_pi = 0.7853981633974483;
// sin(x + pi / 4) = (sin x + cos x) / sqrt(2): the weight of each.
inline constexpr double lead_weight = 0.7071067811865476;

template <class D, class Atan>
inline D phase_of(const D& re, const D& im, Atan&& atan) {
    namespace lp = lane_packs;
    const auto k = [](double x) { return lp::splat<D>(x); };
    D phase = lp::select(lp::abs(re) > k(0.001), atan(im / re), lp::select(im < k(0.0), k(-pi), k(pi)));
    phase = lp::select(re < k(0.0), phase + k(pi), phase);
    phase = phase + k(half_pi);
    phase = lp::select(phase < k(0.0), phase + k(two_pi), phase);
    phase = lp::select(phase > k(two_pi), phase + k(-two_pi), phase);
    return phase;
}

}  // namespace kelvox::kernels::sine_phase
