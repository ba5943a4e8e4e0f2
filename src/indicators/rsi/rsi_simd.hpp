// RSI in lanes: the lane form of rsi::State (which the stochastic RSI keeps
// for its 16-lane states) and the lane kernels of the multi-series paths.
// Every lane runs rsi::step, so every lane gives the single-series bits.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "indicators/rsi/rsi.hpp"
#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::rsi_simd {

// L states side by side: lane i holds state i.
template <std::size_t L>
struct SimdState {
    using V = math::LaneVector<L>;
    V up_sum;
    V down_sum;
    V prev_real;

    // The seed of L series at once, lane i bit for bit rsi::State::init_state
    // of series i: the moves' totals in index order with NaN moves counting
    // 0, a true division by the period, prev_real = x[period]. Each series
    // needs period + 1 values and period >= 1 (internal error otherwise).
    static SimdState init_state(const std::array<common::Slice, L>& series, std::uint64_t period) {
        ensure(period >= 1, "rsi: seed needs a period of at least 1");
        for (const auto& x : series) ensure(period < x.size(), "rsi: seed needs period + 1 values");
        V up(0.0), down(0.0), prev, x;
        for (std::size_t k = 0; k < L; ++k) prev[k] = series[k][0];
        for (std::size_t i = 1; i <= period; ++i) {
            for (std::size_t k = 0; k < L; ++k) x[k] = series[k][i];
            const V d = x - prev;
            up = up + math::max_num(d, V(0.0));
            down = down + math::max_num(-d, V(0.0));
            prev = x;
        }
        const V p(static_cast<double>(period));
        return SimdState{up / p, down / p, prev};
    }

    // Gathers lanes 0 .. L-1 from the first L states.
    static SimdState create(std::span<rsi::State* const> states) {
        ensure(states.size() >= L, "rsi: lane state needs one state per lane");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            s.up_sum[k] = states[k]->up_sum;
            s.down_sum[k] = states[k]->down_sum;
            s.prev_real[k] = states[k]->prev_real;
        }
        return s;
    }

    // Scatters lanes 0 .. L-1 back into the first L states.
    void write_states(std::span<rsi::State* const> states) const {
        ensure(states.size() >= L, "rsi: lane state needs one state per lane");
        for (std::size_t k = 0; k < L; ++k) *states[k] = lane(k);
    }

    std::array<rsi::State, L> to_states() const {
        std::array<rsi::State, L> out;
        for (std::size_t k = 0; k < L; ++k) out[k] = lane(k);
        return out;
    }

    rsi::State lane(std::size_t k) const { return rsi::State{up_sum[k], down_sum[k], prev_real[k]}; }

    // One step of every lane with new values x and per-lane weights (h, l).
    V step(const V& x, const V& h, const V& l) { return rsi::step(up_sum, down_sum, prev_real, x, h, l); }
};

// Two lanes as one pair of running values.
using Pair = math::LaneVector<2>;
namespace lp = kernels::lane_packs;
struct PairState {
    Pair up, down, prev;
};

// Two lanes over their own windows of n new values, two steps per block:
// the transposes put step t of both lanes in one register, so the whole step
// runs packed. A leaf function: the running values stay in registers.
[[gnu::noinline]] inline void series_pair(const double* x0, const double* x1, double* o0, double* o1, std::size_t n,
                                          PairState& s, Pair h, Pair l) {
    Pair up = s.up, down = s.down, prev = s.prev;
    const double* const x[2] = {x0, x1};
    double* const o[2] = {o0, o1};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        lp::Pack<2> xt[2];
        lp::load_block<2>(x, i, xt);
        const Pair r0 = rsi::step(up, down, prev, Pair(xt[0]), h, l);
        const Pair r1 = rsi::step(up, down, prev, Pair(xt[1]), h, l);
        lp::store_block<2>(o, i, {r0.v, r1.v});
    }
    if (i < n) {
        const Pair r = rsi::step(up, down, prev, Pair(x0[i], x1[i]), h, l);
        o0[i] = r[0];
        o1[i] = r[1];
    }
    s = PairState{up, down, prev};
}

// Two lanes over one shared window (option sets of one series): each new
// value is read once for both lanes; each lane has its own weights.
[[gnu::noinline]] inline void shared_pair(const double* x, double* o0, double* o1, std::size_t n, PairState& s,
                                          Pair h, Pair l) {
    Pair up = s.up, down = s.down, prev = s.prev;
    double* const o[2] = {o0, o1};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        const Pair r0 = rsi::step(up, down, prev, Pair(x[i]), h, l);
        const Pair r1 = rsi::step(up, down, prev, Pair(x[i + 1]), h, l);
        lp::store_block<2>(o, i, {r0.v, r1.v});
    }
    if (i < n) {
        const Pair r = rsi::step(up, down, prev, Pair(x[i]), h, l);
        o0[i] = r[0];
        o1[i] = r[1];
    }
    s = PairState{up, down, prev};
}

}  // namespace kelvox::indicators::rsi_simd
