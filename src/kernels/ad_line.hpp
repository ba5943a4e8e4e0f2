// The accumulation/distribution line's bar step, shared by AD and ADOSC:
// each bar adds its volume weighted by where the close lies in the bar's
// range, x = (c + ((c - l) - h)) / (h - l), in that order.
//
// The single-series step skips a bar whose range is at most 2^-52 (so a
// NaN range is not skipped) and adds with one fused multiply-add. The lane
// step rounds the product before the add and takes only bars whose range is
// at least 2^-52 (a NaN range is skipped there): the lanes' values may differ
// from a single-series run in the last bits, and at those two edges.
#pragma once
#include <limits>

#include "kernels/packs.hpp"

namespace kelvox::kernels::ad_line {

// Ranges at most this wide (single series) or below it (lanes) add nothing.
inline constexpr double min_range = std::numeric_limits<double>::epsilon();

// The close's place in the bar's range, in the order every path forms it.
template <class D>
inline D weight(D h, D l, D c) {
    return (c + ((c - l) - h)) / (h - l);
}

// One bar of the single-series line: fma(x, v, ad), or ad where the range
// is at most 2^-52. Written as a select so the bar loop has no branch to
// mispredict on flat stretches.
inline double step(double ad, double h, double l, double c, double v) {
    const double range = h - l;
    const double next = kernels::lane_packs::fma(weight(h, l, c), v, ad);
    return range <= min_range ? ad : next;
}

// A bar's addition in the lanes: v * x where the range is at least 2^-52,
// else +0.0. The lanes add it to their running value with a plain add, which
// is the lanes' "keep the value" for a skipped bar: a running value that
// starts at a sum of finite products never is -0.0, and NaN or an infinity
// plus +0.0 is itself. It needs no running value, so a kernel forms it along
// time, several bars per instruction, before the chain.
template <class D>
inline D lane_increment(D h, D l, D c, D v) {
    const D range = h - l;
    const D inc = v * weight(h, l, c);
    return range >= D{} + min_range ? inc : D{};
}

}  // namespace kelvox::kernels::ad_line
