// The efficiency ratio of a window of one-step changes: the absolute net
// change over the window divided by the sum S of the absolute changes, +0.0
// where S is exactly zero. S runs from step to step; two update orders exist:
// the single-series loops add the entering change, then subtract the leaving
// one; the lane kernels add the difference of the two (one rounding less on
// the chain). Shared by the efficiency ratio itself and by the adaptive
// average that smooths with it.
#pragma once
#include <cmath>
#include <cstddef>

#include "kernels/packs.hpp"

namespace kelvox::kernels::efficiency {

namespace lp = lane_packs;

// |net| / S, or +0.0 when S is exactly zero (a NaN S gives NaN).
inline double ratio(double net, double sum) { return sum == 0.0 ? 0.0 : std::fabs(net) / sum; }

// The same on a double or lane by lane on a pack, as a select (the quotient
// is formed either way).
template <class P>
inline P ratio_select(P net, P sum) {
    const P q = lp::abs(net) / sum;
    return sum == P{} ? P{} : q;
}

// S of x[0] .. x[period]: |x[1] - x[0]| + ... + |x[p] - x[p - 1]|, added
// strictly in index order. Needs period >= 1 and period + 1 values.
inline double window_sum(const double* x, std::size_t period) {
    double sum = std::fabs(x[1] - x[0]);
    for (std::size_t i = 2; i <= period; ++i) sum = sum + std::fabs(x[i] - x[i - 1]);
    return sum;
}

// The single-series update: (S + |e_in - e_out|) - |o_in - o_out|.
inline double slide(double sum, double e_in, double e_out, double o_in, double o_out) {
    return (sum + std::fabs(e_in - e_out)) - std::fabs(o_in - o_out);
}

// The lane update's move: what S changes by, |e_in - e_out| - |o_in - o_out|,
// from the entering pair and the leaving pair.
template <class P>
inline P move(P e_in, P e_out, P o_in, P o_out) {
    return lp::abs(e_in - e_out) - lp::abs(o_in - o_out);
}

}  // namespace kelvox::kernels::efficiency
