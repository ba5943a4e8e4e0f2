// Block transposes between per-lane windows (each lane's values consecutive
// in its own array) and time-major lane vectors (one vector per step, one lane
// per series): the way a recursive lane kernel reads and writes W separate
// arrays with packed loads and stores instead of one scalar access per lane
// and step.
//
// A kernel takes two lanes and two steps at a time: two 16-byte loads and two
// shuffles give the two step vectors, and two shuffles and two stores put two
// step results back. Two lanes per register is what measured fastest where
// 256-bit operations run as two 128-bit halves; the same blocks serve any
// wider batch as independent pairs.
//
// Only data movement: no value is changed, so lane results stay bit for bit
// those of the scalar step.
#pragma once
#include <array>
#include <cstddef>

#include "math/lane_vector.hpp"

namespace kelvox::indicators::lane_blocks {

using Pair = math::LaneVector<2>;

// {a0, a1}, {b0, b1} -> {a0, b0}, {a1, b1}: two steps of two lanes computed
// lane by lane (each lane's values consecutive) become one vector per step.
inline std::array<Pair, 2> transpose_2x2(const Pair& a, const Pair& b) {
    return {Pair(__builtin_shufflevector(a.v, b.v, 0, 2)), Pair(__builtin_shufflevector(a.v, b.v, 1, 3))};
}

// Steps t and t + 1 of lanes a and b: {a[t], b[t]} and {a[t + 1], b[t + 1]}.
inline std::array<Pair, 2> load_2x2(const double* a, const double* b) {
    return transpose_2x2(Pair::load(a), Pair::load(b));
}

// The inverse: r0 = {a[t], b[t]} and r1 = {a[t + 1], b[t + 1]} go to a[t],
// a[t + 1] and b[t], b[t + 1].
inline void store_2x2(double* a, double* b, const Pair& r0, const Pair& r1) {
    Pair(__builtin_shufflevector(r0.v, r1.v, 0, 2)).store(a);
    Pair(__builtin_shufflevector(r0.v, r1.v, 1, 3)).store(b);
}

// One step of lanes a and b (block tails).
inline Pair load_lanes(const double* a, const double* b) { return Pair(a[0], b[0]); }
inline void store_lanes(double* a, double* b, const Pair& r) {
    a[0] = r[0];
    b[0] = r[1];
}

}  // namespace kelvox::indicators::lane_blocks
