// The lane step of a rolling window extremum, shared by the multi-asset and
// multi-option paths of MAX, MIN and VHF.
//
// Each lane has its limit u = p - 1, its new value x and the u values before
// x in its own input window. Per step, on all lanes at once: a lane is due
// when its trail equals u (its extreme is the oldest value of the previous
// window and leaves now); a new value at or beyond the extreme takes over
// with trail 0, otherwise the trail grows (a due lane's is replaced anyway).
// Then each due lane, in lane order, searches its window again: one value at
// a time from x back to the oldest (u up to 13), or in blocks of eight over
// the older values followed by the merge with x (u from 14). x wins ties, so
// without NaN every lane holds exactly what the single-series step holds.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::extremum_lanes {

using Side = ring_buffer::extremum::Side;
using Tail = ring_buffer::extremum::Tail;
using Found = ring_buffer::extremum::Found;

// Lanes search in blocks of eight from this many older values on.
inline constexpr std::uint64_t chunked_from = 14;

// A due lane's search: `older` points at the u values before x, which the
// lane's window holds right before x.
template <Side S, Tail T>
inline Found rescan_lane(const double* older, std::uint64_t u, double x) {
    namespace ex = ring_buffer::extremum;
    if (u == 0) return {x, 0};
    if (u < chunked_from) return ex::rescan_scalar<S>(std::span<const double>(older, u + 1), x);
    return ex::rescan_older<S, T>(std::span<const double>(older, u), x);
}

// One step of W lanes; `window[k] + i` is lane k's oldest value of the step.
template <Side S, Tail T, std::size_t W>
inline void step(math::LaneVector<W>& ext, math::LaneU64<W>& trail, const math::LaneU64<W>& u,
                 const math::LaneVector<W>& x, const std::array<const double*, W>& window, std::size_t i) {
    const auto due = trail == u;
    const auto take = S == Side::Max ? (x >= ext) : (x <= ext);
    ext = math::select(take, x, ext);
    trail = math::select(take, math::LaneU64<W>(std::uint64_t{0}), math::select(due, trail, trail + std::uint64_t{1}));
    std::uint32_t bits = due.bits();
    while (bits != 0) [[unlikely]] {
        const unsigned k = static_cast<unsigned>(std::countr_zero(bits));
        bits &= bits - 1;
        const Found f = rescan_lane<S, T>(window[k] + i, u[k], x[k]);
        ext[k] = f.value;
        trail[k] = f.age;
    }
}

// `steps` steps of W lanes: lane k's window starts u[k] values before its
// first new value; lane k writes its extreme to out[k][i] at step i. A leaf
// function, so the lane vectors stay in registers.
template <Side S, Tail T, std::size_t W>
[[gnu::noinline]] void run(const std::array<const double*, W>& window, const std::array<double*, W>& out,
                           const math::LaneU64<W>& u, math::LaneVector<W>& ext, math::LaneU64<W>& trail,
                           std::size_t steps) {
    math::LaneVector<W> e = ext;
    math::LaneU64<W> tr = trail;
    std::array<const double*, W> newest;
    for (std::size_t k = 0; k < W; ++k) newest[k] = window[k] + u[k];
    for (std::size_t i = 0; i < steps; ++i) {
        math::LaneVector<W> x;
        for (std::size_t k = 0; k < W; ++k) x[k] = newest[k][i];
        step<S, T>(e, tr, u, x, window, i);
        for (std::size_t k = 0; k < W; ++k) out[k][i] = e[k];
    }
    ext = e;
    trail = tr;
}

}  // namespace kelvox::indicators::extremum_lanes
