// Two lanes in one two-lane vector, two steps at a time: the 2 x 2 transposes
// that let a lane kernel load and store two consecutive values of one lane at
// once while it computes one step of both lanes per vector operation. The
// lane kernels over separate series (and separate output vectors) use them
// where a packed step beats independent scalar chains.
#pragma once
#include <cstddef>

#include "math/lane_vector.hpp"

namespace kelvox::kernels::pairs {

using V2 = math::LaneVector<2>;

// [a0, b0] and [a1, b1].
inline V2 low(const V2& a, const V2& b) { return V2(__builtin_shufflevector(a.v, b.v, 0, 2)); }
inline V2 high(const V2& a, const V2& b) { return V2(__builtin_shufflevector(a.v, b.v, 1, 3)); }

// Steps i and i + 1 of lanes p and q: s0 = [p[i], q[i]], s1 = [p[i + 1], q[i + 1]].
inline void load(const double* p, const double* q, std::size_t i, V2& s0, V2& s1) {
    const V2 a = V2::load(p + i);
    const V2 b = V2::load(q + i);
    s0 = low(a, b);
    s1 = high(a, b);
}

// The reverse: u holds step i of both lanes, v step i + 1.
inline void store(double* p, double* q, std::size_t i, const V2& u, const V2& v) {
    low(u, v).store(p + i);
    high(u, v).store(q + i);
}

// One step of both lanes: [p[i], q[i]], and its store.
inline V2 load_one(const double* p, const double* q, std::size_t i) { return V2(p[i], q[i]); }
inline void store_one(double* p, double* q, std::size_t i, const V2& u) {
    p[i] = u[0];
    q[i] = u[1];
}

}  // namespace kelvox::kernels::pairs
