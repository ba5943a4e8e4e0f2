// VOLATILITY over N series or N periods at once on the lane runners. Each
// unit is seeded by the single-series seed and then streams in its own lane
// with exactly the single-series operations, so every output is
// bit-identical to a single-series call.
//
// N series: every batch re-slots the rings oldest first (the layout the
// returned states of a multi-series run have always had). N periods: all
// lanes stand at the same series position, so each step's return is
// computed once; each lane then slides its own ring of its own period and
// its own sums.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/volatility/volatility.hpp"
#include "indicators/stddev/stddev_window_lanes.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::volatility {

// The streaming returns of x[0 .. n - 1], x[-1] being `prev`: the
// single-series step's (x - prev) / prev, which depends on no running value
// and so runs packed along the series.
[[gnu::noinline]] inline void returns(const double* __restrict x, double prev, double* __restrict r, std::size_t n) {
    if (n == 0) return;
    r[0] = (x[0] - prev) / prev;
    for (std::size_t t = 1; t < n; ++t) r[t] = (x[t] - x[t - 1]) / x[t - 1];
}

namespace lp = kernels::lane_packs;

// W windows of returns as a chain kernel, each lane exactly the
// single-series slide and output: lane k's return entering at step t is
// enter[k][t] and the one leaving leave[k][t]. Their difference and the
// fused difference of their squares are formed along time before the
// transpose; the chain adds them to the running sums, the packed mean,
// square root and floor follow on the transposed steps, and the scale to a
// year along time after the transpose back.
template <std::size_t W>
struct WindowKernel : lp::RunningValues<W, 2, 1>, lp::SlidingWindows<W> {  // sum, sum of squares; 1 / period
    static constexpr std::size_t ins = 2, outs = 1;
    double* out[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        stddev::window_lanes::window_moves<V>(this->template entering<V>(lane, i), this->template leaving<V>(lane, i), x);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 1>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[1]) const {
        lp::Pack<V>& sum = c.value[0];
        lp::Pack<V>& sum_sq = c.value[1];
        const lp::Pack<V> m = c.factor[0];
        sum = lp::add_first(sum, x[0]);
        sum_sq = lp::add_first(sum_sq, x[1]);
        lp::Pack<V> mean;
        y[0] = stddev::window_lanes::window_deviation<V>(sum, sum_sq, m, mean);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0] * lp::broadcast<V>(annualise));
    }
};

// The steps of W lanes, each with its own state, series window, period and
// multiplier; with `shared` every lane reads lane 0's window (the lanes of a
// multi-option run stand at the same position), so the returns are computed
// once. The steps go in chunks: per lane the returns and, from its ring, the
// returns leaving the window (the ring then holds what single steps leave in
// it); then the sums and outputs of the lanes on the chain driver. Every
// value is the single-series step's.
template <std::size_t W>
void run_chunks(const lanes::Batch<W, volatility::State, Options::Params>& b, bool shared) {
    constexpr std::size_t chunk = 512;
    const std::size_t steps = b.steps;
    std::array<const double*, W> x;
    std::array<double*, W> out;
    std::array<double, W> sum, sum_sq, m;
    for (std::size_t k = 0; k < W; ++k) {
        const Buffer<double>& ring = b.lane(k).buffer;
        ensure(ring.capacity >= 1 && ring.vals.size() == ring.capacity && ring.index < ring.capacity,
               "volatility: lane ring unusable");
        x[k] = b.input(shared ? 0 : k, 0).data();
        out[k] = b.output(k, 0).data();
        sum[k] = b.lane(k).stddev_state.sum;
        sum_sq[k] = b.lane(k).stddev_state.sum_sq;
        m[k] = multiplier_for(b.param(k).period);
    }
    // Rows: the returns (one row when shared), then the leaving returns.
    const std::size_t r_rows = shared ? 1 : W;
    kernels::lane_packs::Rows rows(r_rows + W, chunk);
    std::array<const double*, W> r, old;
    std::array<double*, W> gone;
    for (std::size_t k = 0; k < W; ++k) {
        r[k] = rows[shared ? 0 : k];
        gone[k] = rows[r_rows + k];
        old[k] = gone[k];
    }
    WindowKernel<W> kernel;
    for (std::size_t k = 0; k < W; ++k) {
        kernel.enter[k] = r[k];
        kernel.leave[k] = old[k];
        kernel.value[0][k] = &sum[k];
        kernel.value[1][k] = &sum_sq[k];
        kernel.factor[0][k] = m[k];
    }
    const double prev0 = b.lane(0).prev_real;
    for (std::size_t c = 0; c < steps; c += chunk) {
        const std::size_t n = steps - c < chunk ? steps - c : chunk;
        for (std::size_t k = 0; k < r_rows; ++k)
            returns(x[k] + c, c == 0 ? (shared ? prev0 : b.lane(k).prev_real) : x[k][c - 1],
                                     rows[k], n);
        for (std::size_t k = 0; k < W; ++k) {
            Buffer<double>& ring = b.lane(k).buffer;
            kernels::lane_packs::ring_exchange(ring.vals.data(), ring.capacity, ring.index, r[k], gone[k], n);
        }
        for (std::size_t k = 0; k < W; ++k) kernel.out[k] = out[k] + c;
        kernels::lane_packs::run_chains<W>(kernel, n);
    }
    for (std::size_t k = 0; k < W; ++k) {
        volatility::State& st = b.lane(k);
        st.stddev_state = stddev::State{sum[k], sum_sq[k]};
        st.prev_real = x[k][steps - 1];
        // The slot of the newest return is the one before the next write.
        st.buffer.prev_idx = st.buffer.index == 0 ? st.buffer.capacity - 1 : st.buffer.index - 1;
    }
}

// The lane description of VOLATILITY: the lane state is the single-series
// state (ring of returns, running sums, last input).
struct VolatilityDriver : lanes::SpecFacts<1, IndicatorState, volatility::Options> {
    using Lane = volatility::State;

    // The seed consumes p + 1 values and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x, p.period);
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }

    // Shared: every lane reads one series (several periods). A multi-series
    // batch re-slots the rings oldest first, the layout that the returned
    // states keep.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (!Shared)
            for (std::size_t k = 0; k < W; ++k) b.lane(k).buffer.oldest_first();
        if constexpr (W == 1)
            stream(b.lane(0), b.input(0, 0).data(), b.output(0, 0).data(), b.steps, multiplier_for(b.param(0).period));
        else
            run_chunks<W>(b, Shared);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& st) {
        return {std::move(st), multiplier_for(p.period)};
    }
};

}  // namespace kelvox::indicators::volatility

KELVOX_LANE_ENTRY_POINTS(volatility, ::kelvox::indicators::volatility::VolatilityDriver)
