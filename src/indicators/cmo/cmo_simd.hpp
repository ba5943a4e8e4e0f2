// CMO in lanes: the lane form of cmo::State and the chain kernel of the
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
#include "kernels/chains.hpp"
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

namespace lp = kernels::lane_packs;

// W CMO lanes as a chain kernel. Lane k's entering change at step j is
// enter[k][j + 1] - enter[k][j] and its leaving change
// leave[k][j + 1] - leave[k][j]; the changes and the sums' moves are formed
// along time, V steps per instruction, and only the sums and the quotient
// run across the lanes.
template <std::size_t W>
struct CmoKernel : lp::RunningValues<W, 2> {  // values: up_sum, down_sum
    static constexpr std::size_t ins = 2, outs = 1;
    static constexpr std::size_t streams = 3;  // enter, leave, out
    const double* enter[W];
    const double* leave[W];
    double* out[W];

    // Points lane k at its sums, its window w (period + 1 history values,
    // then the new ones) and its outputs.
    void set_lane(std::size_t k, cmo::State& s, const double* w, std::size_t period, double* o) {
        this->value[0][k] = &s.up_sum;
        this->value[1][k] = &s.down_sum;
        enter[k] = w + period;
        leave[k] = w;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const double* e = enter[lane] + i;
        const double* o = leave[lane] + i;
        cmo::moves(lp::load<V>(e + 1) - lp::load<V>(e), lp::load<V>(o + 1) - lp::load<V>(o), x[0], x[1]);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[1]) const {
        y[0] = cmo::step(c.value[0], c.value[1], x[0], x[1]);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

}  // namespace kelvox::indicators::cmo_simd
