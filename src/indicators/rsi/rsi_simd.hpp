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
#include "kernels/chains.hpp"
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

namespace lp = kernels::lane_packs;

// W RSI lanes as a chain kernel: per lane rsi::step on its values in[k]
// (lanes of option sets of one series all read the same values), with its
// own weights (h, l).
template <std::size_t W>
struct RsiKernel : lp::RunningValues<W, 3, 2> {  // values: up, down, prev; factors: h, l
    static constexpr std::size_t ins = 1, outs = 1;
    const double* in[W];
    double* out[W];

    // Points lane k at its state, its values, its outputs and its weights.
    void set_lane(std::size_t k, rsi::State& s, const double* x, double* o, double h, double l) {
        this->value[0][k] = &s.up_sum;
        this->value[1][k] = &s.down_sum;
        this->value[2][k] = &s.prev_real;
        this->factor[0][k] = h;
        this->factor[1][k] = l;
        in[k] = x;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 2>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        y[0] = rsi::step(c.value[0], c.value[1], c.value[2], x[0], c.factor[0], c.factor[1]);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

}  // namespace kelvox::indicators::rsi_simd
