// VOLATILITY over N series or N periods at once on the lane runners. Each
// unit is seeded by the single-series seed and then streams in its own lane
// with exactly the single-series operations, so every output is
// bit-identical to a single-series call.
//
// N series: every batch re-slots the rings oldest first, as a ring of lane
// vectors with one set of positions would, so the returned states keep that
// layout. N periods: all lanes stand at the same series position, so each
// step's return is computed once; each lane then slides its own ring of its
// own period and its own sums.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/volatility/volatility.hpp"
#include "indicators/volatility/volatility_simd.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::volatility {

struct LaneParams {
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 1 / period
};

// The steps of W lanes, each with its own state, series window, period and
// multiplier; with `shared` every lane reads lane 0's window (the lanes of a
// multi-option run stand at the same position), so the returns are computed
// once. The steps go in chunks: per lane the returns and, from its ring, the
// returns leaving the window (the ring then holds what single steps leave in
// it); then the sums and outputs of the lanes on the chain driver. Every
// value is the single-series step's.
template <std::size_t W>
void run_chunks(const lanes::Batch<W, volatility::State, LaneParams>& b, bool shared) {
    constexpr std::size_t chunk = 512;
    const std::size_t steps = b.steps;
    std::array<const double*, W> x;
    std::array<double*, W> out;
    std::array<double, W> sum, sum_sq, m;
    for (std::size_t k = 0; k < W; ++k) {
        const Buffer<double>& ring = b.lanes[k]->buffer;
        ensure(b.inputs[k][0].size() == steps && b.outputs[k][0].size() == steps, "volatility: lane windows disagree");
        ensure(ring.capacity >= 1 && ring.vals.size() == ring.capacity && ring.index < ring.capacity,
               "volatility: lane ring unusable");
        x[k] = (shared ? b.inputs[0][0] : b.inputs[k][0]).data();
        out[k] = b.outputs[k][0].data();
        sum[k] = b.lanes[k]->stddev_state.sum;
        sum_sq[k] = b.lanes[k]->stddev_state.sum_sq;
        m[k] = b.params[k]->multiplier;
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
    volatility_simd::WindowKernel<W> kernel;
    for (std::size_t k = 0; k < W; ++k) {
        kernel.enter[k] = r[k];
        kernel.leave[k] = old[k];
        kernel.value[0][k] = &sum[k];
        kernel.value[1][k] = &sum_sq[k];
        kernel.factor[0][k] = m[k];
    }
    const double prev0 = b.lanes[0]->prev_real;
    for (std::size_t c = 0; c < steps; c += chunk) {
        const std::size_t n = steps - c < chunk ? steps - c : chunk;
        for (std::size_t k = 0; k < r_rows; ++k)
            volatility_simd::returns(x[k] + c, c == 0 ? (shared ? prev0 : b.lanes[k]->prev_real) : x[k][c - 1],
                                     rows[k], n);
        for (std::size_t k = 0; k < W; ++k) {
            Buffer<double>& ring = b.lanes[k]->buffer;
            kernels::lane_packs::ring_exchange(ring.vals.data(), ring.capacity, ring.index, r[k], gone[k], n);
        }
        for (std::size_t k = 0; k < W; ++k) kernel.out[k] = out[k] + c;
        kernels::lane_packs::run_chains<W>(kernel, n);
    }
    for (std::size_t k = 0; k < W; ++k) {
        volatility::State& st = *b.lanes[k];
        st.stddev_state = stddev::State{sum[k], sum_sq[k]};
        st.prev_real = x[k][steps - 1];
        // The slot of the newest return is the one before the next write.
        st.buffer.prev_idx = st.buffer.index == 0 ? st.buffer.capacity - 1 : st.buffer.index - 1;
    }
}

// The lane description of VOLATILITY: the lane state is the single-series
// state (ring of returns, running sums, last input).
struct VolatilityDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = volatility::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? multiplier_for(p) : 0.0};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 2); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The seed consumes p + 1 values and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x, p.period);
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        // Each batch re-slots the rings oldest first, the layout that the
        // returned states keep.
        for (std::size_t k = 0; k < W; ++k) ring_buffer::single_buffer::simd_buffer::oldest_first(b.lanes[k]->buffer);
        run<W>(b, false);
    }

    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        run<W>(b, true);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& st) { return {std::move(st), p.multiplier}; }

private:
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b, bool shared) {
        if constexpr (W == 1) {
            ensure(b.inputs[0][0].size() == b.steps && b.outputs[0][0].size() == b.steps,
                   "volatility: lane windows disagree");
            stream(*b.lanes[0], b.inputs[0][0].data(), b.outputs[0][0].data(), b.steps, b.params[0]->multiplier);
        } else {
            run_chunks<W>(b, shared);
        }
    }
};

}  // namespace kelvox::indicators::volatility

KELVOX_LANE_ENTRY_POINTS(volatility, ::kelvox::indicators::volatility::VolatilityDriver)
