// CMO in lanes: the lane form of cmo::State and the pair kernel of the
// multi-series paths. Every lane performs exactly cmo::step's operations, so
// every lane gives the single-series bits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "indicators/cmo/cmo.hpp"
#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::cmo_simd {

// L sum pairs side by side: lane i holds state i.
template <std::size_t L>
struct SimdState {
    using V = math::LaneVector<L>;
    V up_sum;
    V down_sum;

    // The sums over the first c changes of each series, in index order, lane
    // k bit for bit cmo::State::init_state(series k, c). Reads c + 1 values of
    // each series (internal error when one is shorter).
    static SimdState init_state(const std::array<common::Slice, L>& series, std::uint64_t c) {
        for (const auto& x : series) ensure(c < x.size(), "cmo: seed needs period + 1 values");
        const V z(0.0);
        V up(0.0), down(0.0), prev, x;
        for (std::size_t k = 0; k < L; ++k) prev[k] = series[k][0];
        for (std::size_t i = 1; i <= c; ++i) {
            for (std::size_t k = 0; k < L; ++k) x[k] = series[k][i];
            const V d = x - prev;
            const V nd = -d;
            up = up + V(d.v >= z.v ? d.v : z.v);
            down = down + V(nd.v >= z.v ? nd.v : z.v);
            prev = x;
        }
        return SimdState{up, down};
    }

    cmo::State lane(std::size_t k) const { return cmo::State{up_sum[k], down_sum[k]}; }

    // Writes lane k into state k, k = 0 .. L-1.
    void write_states(std::span<cmo::State* const> states) const {
        ensure(states.size() >= L, "cmo: lane state needs one state per lane");
        for (std::size_t k = 0; k < L; ++k) *states[k] = lane(k);
    }
};

using Pair = math::LaneVector<2>;
namespace lp = kernels::lane_packs;

// The exact parts of two changes side by side: maxNum(d, 0) per lane.
inline Pair positive(const Pair& d) {
    const Pair z(0.0);
    return Pair(d.v >= z.v ? d.v : z.v);
}

// Two lanes, n steps. Lane k's entering change at step j is
// e_k[j + 1] - e_k[j] and its leaving change o_k[j + 1] - o_k[j]. The
// changes and the differences of their parts are formed lane by lane, two
// steps per register straight from each lane's window; one transpose per
// block then lines up the two lanes for the running sums and the quotient.
// A leaf function: the sums stay in registers.
[[gnu::noinline]] inline void pair_run(const double* e0, const double* o0, const double* e1, const double* o1,
                                       double* q0, double* q1, std::size_t n, Pair& up_sum, Pair& down_sum) {
    Pair up = up_sum, down = down_sum;
    const Pair hundred(100.0);
    double* const q[2] = {q0, q1};
    std::size_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const Pair in0 = Pair::load(e0 + j + 1) - Pair::load(e0 + j);
        const Pair out0 = Pair::load(o0 + j + 1) - Pair::load(o0 + j);
        const Pair in1 = Pair::load(e1 + j + 1) - Pair::load(e1 + j);
        const Pair out1 = Pair::load(o1 + j + 1) - Pair::load(o1 + j);
        lp::Pack<2> du[2] = {(positive(in0) - positive(out0)).v, (positive(in1) - positive(out1)).v};
        lp::Pack<2> dd[2] = {(positive(-in0) - positive(-out0)).v, (positive(-in1) - positive(-out1)).v};
        lp::transpose<2>(du);
        lp::transpose<2>(dd);
        up = up + Pair(du[0]);
        down = down + Pair(dd[0]);
        const Pair r0 = ((up - down) * hundred) / (up + down);
        up = up + Pair(du[1]);
        down = down + Pair(dd[1]);
        const Pair r1 = ((up - down) * hundred) / (up + down);
        lp::store_block<2>(q, j, {r0.v, r1.v});
    }
    if (j < n) {
        const Pair in(e0[j + 1] - e0[j], e1[j + 1] - e1[j]);
        const Pair out(o0[j + 1] - o0[j], o1[j + 1] - o1[j]);
        up = up + (positive(in) - positive(out));
        down = down + (positive(-in) - positive(-out));
        const Pair r = ((up - down) * hundred) / (up + down);
        q0[j] = r[0];
        q1[j] = r[1];
    }
    up_sum = up;
    down_sum = down;
}

}  // namespace kelvox::indicators::cmo_simd
