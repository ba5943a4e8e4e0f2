// STDDEV's running sums in lanes: the window pieces and the steady-state
// kernel of the lane paths (the window pieces also serve the indicators that
// embed a window deviation), and the unfused warm-up of N series that the
// multi-asset path seeds its lanes with.
#pragma once
#include <array>
#include <cstddef>

#include "core/common.hpp"
#include "indicators/stddev/stddev.hpp"
#include "core/internal_error.hpp"
#include "kernels/chains.hpp"
#include "kernels/packs.hpp"
#include "kernels/seed_pass.hpp"

namespace kelvox::indicators::stddev::window_lanes {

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

// The unfused warm-up of one series as a seed of the lanes' warm-up pass:
// each square is rounded before it is added, so sum_sq can differ from the
// single-series (fused) warm-up in the last bits; sum is the same.
struct Seed {
    static constexpr std::size_t values = 2, ins = 2;

    template <std::size_t V>
    void read(const double* x, std::size_t i, lp::Pack<V> (&in)[2]) const {
        in[0] = lp::load<V>(x + i);
        in[1] = in[0] * in[0];
    }
    template <class D>
    void step(D (&v)[2], const D (&in)[2]) const {
        v[0] = v[0] + in[0];
        v[1] = v[1] + in[1];
    }
};

// The unfused warm-up of N series over their first `count` values, in a
// warm-up pass. Every series must hold `count` values.
template <std::size_t N>
std::array<stddev::State, N> warm_up(const std::array<common::Slice, N>& series, std::size_t count) {
    std::array<const double*, N> from;
    for (std::size_t k = 0; k < N; ++k) {
        ensure(series[k].size() >= count, "stddev: warm-up past the series end");
        from[k] = series[k].data();
    }
    std::array<std::array<double, 2>, N> sums{};
    lp::seed_series<N>(Seed{}, from, count, sums);
    std::array<stddev::State, N> out;
    for (std::size_t k = 0; k < N; ++k) out[k] = stddev::State{sums[k][0], sums[k][1]};
    return out;
}

}  // namespace kelvox::indicators::stddev::window_lanes
