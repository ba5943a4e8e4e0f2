// STDDEV's running sums in lane vectors: the steady-state kernel of the lane
// paths, the unfused warm-up of L series that the multi-asset path seeds its
// lanes with, and a sixteen-lane state (warm-up, gather, scatter back into the
// per-series records) for the indicators that embed a window deviation.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "core/common.hpp"
#include "indicators/stddev/stddev.hpp"
#include "core/internal_error.hpp"
#include "kernels/chains.hpp"
#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::stddev_simd {

namespace lp = kernels::lane_packs;

// A window's two moves as `in` enters and `out` leaves: the difference of the
// values and the fused difference of their squares (along time, before the
// transpose), as the single-series slide forms them.
template <std::size_t V>
inline void window_moves(lp::Pack<V> in, lp::Pack<V> out, lp::Pack<V> (&x)[2]) {
    x[0] = in - out;
    x[1] = lp::fma(in, in, -(out * out));
}

// The floored deviation of a window from its sums and 1 / period, and its
// mean: the single-series `stddev::deviation` on packs.
template <std::size_t V>
inline lp::Pack<V> window_deviation(lp::Pack<V> sum, lp::Pack<V> sum_sq, lp::Pack<V> m, lp::Pack<V>& mean) {
    mean = m * sum;
    return lp::max_or_second(lp::sqrt(lp::fma(sum_sq, m, -(mean * mean))), lp::broadcast<V>(stddev::deviation_floor));
}

// W windows as a chain kernel, each lane exactly the single-series slide and
// deviation: the difference of the entering and the leaving value and the
// fused difference of their squares are formed along time before the
// transpose; the chain adds them to the running sums, and the packed mean,
// square root and floor follow on the transposed steps (they bound the
// single-series loop). Lane k carries the sums of its record and 1 / period;
// with `Sma` it writes the window mean too.
template <std::size_t W, bool Sma>
struct DeviationKernel : lp::RunningValues<W, 2, 1>, lp::SlidingWindows<W> {
    static constexpr std::size_t ins = 2, outs = Sma ? 2 : 1;
    static constexpr std::size_t streams = 2 + outs;  // enter, leave, outputs
    double* dev_out[W];
    double* sma_out[W];

    // Lane k carries the sums of *s and the multiplier m.
    void bind(std::size_t k, stddev::State* s, double m) {
        this->value[0][k] = &s->sum;
        this->value[1][k] = &s->sum_sq;
        this->factor[0][k] = m;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        window_moves<V>(this->template entering<V>(lane, i), this->template leaving<V>(lane, i), x);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 1>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[outs]) const {
        lp::Pack<V>& sum = c.value[0];
        lp::Pack<V>& sum_sq = c.value[1];
        const lp::Pack<V> m = c.factor[0];
        sum = lp::add_first(sum, x[0]);
        sum_sq = sum_sq + x[1];
        lp::Pack<V> mean;
        y[0] = window_deviation<V>(sum, sum_sq, m, mean);
        if constexpr (Sma) y[1] = mean;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(dev_out[lane] + i, y[0]);
        if constexpr (Sma) lp::store<V>(sma_out[lane] + i, y[1]);
    }
};

// Unfused warm-up of L series side by side: each square is rounded before it
// is added, so sum_sq can differ from the single-series (fused) warm-up in
// the last bits; sum is the same. Every series must hold `count` values.
template <std::size_t L>
inline void warm_up(const std::array<common::Slice, L>& series, std::size_t count, math::LaneVector<L>& sum,
                    math::LaneVector<L>& sum_sq) {
    for (std::size_t k = 0; k < L; ++k) ensure(series[k].size() >= count, "stddev: warm-up past the series end");
    math::LaneVector<L> s(0.0), q(0.0);
    for (std::size_t i = 0; i < count; ++i) {
        math::LaneVector<L> x;
        for (std::size_t k = 0; k < L; ++k) x[k] = series[k][i];
        s = s + x;
        q = q + x * x;
    }
    sum = s;
    sum_sq = q;
}

// Stores lanes 0 .. min(count, 16) - 1 of the two sum vectors into the
// referenced records, lane k into states[k]. Used by the embedding
// indicators' 16-lane states as well.
inline void write_lanes(std::span<stddev::State* const> states, std::size_t count, const math::LaneVector<16>& sum,
                        const math::LaneVector<16>& sum_sq) {
    const std::size_t n = count < 16 ? count : 16;
    for (std::size_t k = 0; k < n; ++k) {
        ensure(k < states.size() && states[k] != nullptr, "index out of range: stddev lane without a state");
        states[k]->sum = sum[k];
        states[k]->sum_sq = sum_sq[k];
    }
}

struct SimdState {
    math::LaneVector<16> sum;
    math::LaneVector<16> sum_sq;
    double multiplier = 0.0;  // 1 / count, shared by the lanes

    // Warm-up of 16 series over their first `count` values (unfused squares).
    static SimdState init_state(const std::array<common::Slice, 16>& series, std::size_t count) {
        SimdState st;
        warm_up<16>(series, count, st.sum, st.sum_sq);
        st.multiplier = stddev::multiplier_for(count);
        return st;
    }

    // Gathers lane k from states[k]; all 16 must be present.
    static SimdState gather(std::span<stddev::State* const> states, double multiplier) {
        ensure(states.size() >= 16, "index out of range: stddev gather needs 16 states");
        SimdState st;
        for (std::size_t k = 0; k < 16; ++k) {
            ensure(states[k] != nullptr, "stddev gather given a missing state");
            st.sum[k] = states[k]->sum;
            st.sum_sq[k] = states[k]->sum_sq;
        }
        st.multiplier = multiplier;
        return st;
    }

    // Lane k into states[k], k = 0 .. 15 in order; a missing reference stops
    // the call after the lanes before it were stored.
    void write_states(std::span<stddev::State* const> states) const {
        for (std::size_t k = 0; k < 16; ++k) {
            ensure(k < states.size() && states[k] != nullptr, "index out of range: stddev lane without a state");
            states[k]->sum = sum[k];
            states[k]->sum_sq = sum_sq[k];
        }
    }
};

}  // namespace kelvox::indicators::stddev_simd
