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
#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::stddev_simd {

// V windows advanced `steps` times, each lane exactly the single-series slide
// and deviation. Blocks of V steps of the V series are transposed into lane
// vectors, so the running sums of all V lanes move in one vector add per step
// and the square roots are packed (they bound the single-series loop); the
// results are transposed back. Steps past the last whole block run the
// single-series kernel per lane. Lane k: enter[k] and leave[k] the values entering and leaving,
// dev[k] and (when WithSma) sma[k] the outputs, sum/sum_sq/m its sums and
// multiplier (updated in place).
template <std::size_t V, bool WithSma>
[[gnu::noinline]] void block_step(const double* const* enter, const double* const* leave, double* const* dev,
                                  double* const* sma, double* sum, double* sum_sq, const double* m,
                                  std::size_t steps) {
    namespace lp = kernels::lane_packs;
    using T = lp::Pack<V>;
    // Local copies: stores through the outputs cannot change them.
    const double* e[V];
    const double* l[V];
    double* d[V];
    double* a[V];
    for (std::size_t k = 0; k < V; ++k) {
        e[k] = enter[k];
        l[k] = leave[k];
        d[k] = dev[k];
        a[k] = sma[k];
    }
    T s = lp::load<V>(sum), q = lp::load<V>(sum_sq);
    const T mv = lp::load<V>(m), floor_v = lp::broadcast<V>(stddev::deviation_floor);
    std::size_t i = 0;
    for (; i + V <= steps; i += V) {
        T xe[V], xl[V], out_dev[V], out_sma[V];
        lp::load_block(e, i, xe);
        lp::load_block(l, i, xl);
        for (std::size_t j = 0; j < V; ++j) {
            s = lp::add_first(s, xe[j] - xl[j]);
            q = q + lp::fma(xe[j], xe[j], -(xl[j] * xl[j]));
            const T mean = mv * s;
            out_sma[j] = mean;
            out_dev[j] = lp::max_or_second(lp::sqrt(lp::fma(q, mv, -(mean * mean))), floor_v);
        }
        lp::store_block(d, i, out_dev);
        if constexpr (WithSma) lp::store_block(a, i, out_sma);
    }
    lp::store<V>(sum, s);
    lp::store<V>(sum_sq, q);
    if (i == steps) return;
    for (std::size_t k = 0; k < V; ++k) {
        std::array<double, 1> s1{sum[k]}, q1{sum_sq[k]}, m1{m[k]};
        stddev::lanes_step<1, WithSma>({e[k] + i}, {l[k] + i}, {d[k] + i}, {WithSma ? a[k] + i : nullptr}, s1, q1, m1,
                                       steps - i);
        sum[k] = s1[0];
        sum_sq[k] = q1[0];
    }
}

// W windows (W >= 2) in groups of the block width.
template <std::size_t W>
inline void run_blocks(bool with_sma, const std::array<const double*, W>& enter,
                       const std::array<const double*, W>& leave, const std::array<double*, W>& dev,
                       const std::array<double*, W>& sma, std::array<double, W>& sum, std::array<double, W>& sum_sq,
                       const std::array<double, W>& m, std::size_t steps) {
    constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
    static_assert(W % V == 0);
    for (std::size_t g = 0; g < W; g += V) {
        if (with_sma)
            block_step<V, true>(enter.data() + g, leave.data() + g, dev.data() + g, sma.data() + g, sum.data() + g,
                                sum_sq.data() + g, m.data() + g, steps);
        else
            block_step<V, false>(enter.data() + g, leave.data() + g, dev.data() + g, sma.data() + g, sum.data() + g,
                                 sum_sq.data() + g, m.data() + g, steps);
    }
}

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
        st.multiplier = 1.0 / static_cast<double>(count);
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
