// A running total of per-bar terms that need no running value (OBV's signed
// volumes, WAD's moves; NVI's and PVI's factors, multiplied in): the terms
// of several bars are formed together in one pack (a register's width),
// with selects rather than branches, and then combined with the total one after the other, so the
// loop waits on one operation per bar and on nothing else. The total is the
// left operand of every operation, as in the lanes.
#pragma once
#include <cstddef>
#include <type_traits>

#include "kernels/packs.hpp"

namespace kelvox::kernels::running_total {

template <std::size_t V>
using Width = std::integral_constant<std::size_t, V>;

// Over a double or a lane pack (the lanes' chain steps).
struct Add {
    template <class D>
    D operator()(D total, D term) const { return total + term; }
};
struct Multiply {
    template <class D>
    D operator()(D total, D term) const { return total * term; }
};

// Combines terms(Width<V>{}, i), the terms of bars [i, i + V) as a pack
// (V = the target's native width, or 1 for the last bars), with `total` bar by bar (Op: Add or
// Multiply), writing the total after bar i to out[i]; returns the last
// total. Call it from a `[[gnu::noinline]]` leaf, so the total stays in a
// register.
template <class Op = Add, class Terms>
[[gnu::always_inline]] inline double run(double total, std::size_t count, double* out, Terms&& terms) {
    // No wider than the target's registers: a pack returned from the terms
    // would otherwise change the calling convention.
    constexpr std::size_t V = lane_packs::native_width;
    const Op op{};
    std::size_t i = 0;
    for (; i + V <= count; i += V) {
        const lane_packs::Pack<V> t = terms(Width<V>{}, i);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < V; ++k) {
            total = op(total, lane_packs::lane<V>(t, k));
            out[i + k] = total;
        }
    }
    for (; i < count; ++i) {
        total = op(total, terms(Width<1>{}, i));
        out[i] = total;
    }
    return total;
}

}  // namespace kelvox::kernels::running_total
