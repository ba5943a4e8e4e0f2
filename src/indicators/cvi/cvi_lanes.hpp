// CVI over N pairs of high and low series or N periods at once on the lane
// runners. Each unit is warmed up by the single-series warm-up, then runs in
// its own lane with the single-series operations, so every output and state
// is bit-identical to a single-series call.
//
// N pairs: every batch re-slots the rings oldest first, as a ring of lane
// vectors with one set of positions would, so the returned states keep that
// layout. N periods: every lane stands at the same bar and keeps its own ring
// of its own period.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_simd.hpp"
#include "kernels/packs.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"

namespace kelvox::indicators::cvi {

struct LaneParams {
    std::uint64_t period = 0;
    std::uint64_t min_len = 0;          // from the option as given: 3.5 needs 7 bars
    std::array<double, 2> multiplier{};  // alpha, 1 - alpha
};

// W series of one period: the rings re-slotted oldest first (the layout the
// returned states keep), every step in lane form, the rings scattered back.
// The lanes run in passes of a few: a pass reads two rows and writes one per
// lane, and the 48 rows of sixteen lanes at once are more than the
// prefetchers follow (measured at 1e6 points: sixteen together as slow as
// sixteen single runs, passes of four at 0.6 of them, and faster at 1e4
// points too). Two groups of V lanes per pass keep two chains in flight.
// Each pass gathers its rings into one lane ring with one write position;
// every ring starts oldest first and takes the same steps, so all end at the
// same position.
template <std::size_t W>
void run_series(const lanes::Batch<W, Buffer<double>, LaneParams>& b) {
    constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
    constexpr std::size_t P = W < 2 * V ? W : 2 * V;  // lanes per pass
    static_assert(W % P == 0 && P % V == 0);
    const std::size_t steps = b.steps;
    const std::uint64_t cap = b.lanes[0]->capacity;
    std::array<const double*, W> high, low;
    std::array<double*, W> out;
    std::array<double, W> prev, alpha, beta;
    for (std::size_t k = 0; k < W; ++k) {
        Buffer<double>& ring = *b.lanes[k];
        ensure(b.inputs[k][0].size() == steps && b.inputs[k][1].size() == steps && b.outputs[k][0].size() == steps,
               "cvi: lane windows disagree");
        ensure(ring.capacity == cap, "cvi: lane rings disagree");
        ring_buffer::single_buffer::simd_buffer::oldest_first(ring);
        high[k] = b.inputs[k][0].data();
        low[k] = b.inputs[k][1].data();
        out[k] = b.outputs[k][0].data();
        prev[k] = ring.vals[ring.prev_idx];
        alpha[k] = b.params[k]->multiplier[0];
        beta[k] = b.params[k]->multiplier[1];
    }
    std::vector<double> lane_ring(static_cast<std::size_t>(cap) * P);
    std::uint64_t index = 0;
    for (std::size_t first = 0; first < W; first += P) {
        for (std::size_t k = 0; k < P; ++k) {
            const Buffer<double>& ring = *b.lanes[first + k];
            for (std::size_t s = 0; s < cap; ++s) lane_ring[s * P + k] = ring.vals[s];
        }
        index = 0;
        cvi_simd::steps_in_lanes<V, P / V>(high.data() + first, low.data() + first, out.data() + first,
                                           lane_ring.data(), cap, index, prev.data() + first, alpha.data() + first,
                                           beta.data() + first, steps);
        for (std::size_t k = 0; k < P; ++k) {
            Buffer<double>& ring = *b.lanes[first + k];
            for (std::size_t s = 0; s < cap; ++s) ring.vals[s] = lane_ring[s * P + k];
            ring.index = index;
            // The slot of the newest value is the one before the next write.
            ring.prev_idx = index == 0 ? cap - 1 : index - 1;
        }
    }
}

// W periods over one pair of series, every lane at the same bar: in chunks,
// the ranges once for all lanes, the smoothing chains of all lanes (each with
// its own multipliers) step by step, then per lane the changes against its
// own ring of its own period.
template <std::size_t W>
void run_shared(const lanes::Batch<W, Buffer<double>, LaneParams>& b) {
    constexpr std::size_t chunk = 512;
    constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
    const std::size_t steps = b.steps;
    const double* high = b.inputs[0][0].data();
    const double* low = b.inputs[0][1].data();
    std::array<double*, W> out;
    std::array<double, W> prev, alpha, beta;
    for (std::size_t k = 0; k < W; ++k) {
        const Buffer<double>& ring = *b.lanes[k];
        ensure(b.inputs[k][0].size() == steps && b.inputs[k][1].size() == steps && b.outputs[k][0].size() == steps,
               "cvi: lane windows disagree");
        ensure(ring.capacity >= 1 && ring.vals.size() == ring.capacity && ring.index < ring.capacity &&
                   ring.prev_idx < ring.capacity,
               "cvi: lane ring unusable");
        out[k] = b.outputs[k][0].data();
        prev[k] = ring.vals[ring.prev_idx];
        alpha[k] = b.params[k]->multiplier[0];
        beta[k] = b.params[k]->multiplier[1];
    }
    // Rows: the ranges, then each lane's smoothed values.
    kernels::lane_packs::Rows rows(1 + W, chunk);
    std::array<double*, W> now;
    for (std::size_t k = 0; k < W; ++k) now[k] = rows[1 + k];
    for (std::size_t c = 0; c < steps; c += chunk) {
        const std::size_t n = steps - c < chunk ? steps - c : chunk;
        cvi_simd::ranges(high + c, low + c, rows[0], n);
        cvi_simd::smooth_shared<V, W / V>(rows[0], alpha.data(), beta.data(), prev.data(), now.data(), n);
        for (std::size_t k = 0; k < W; ++k) {
            Buffer<double>& ring = *b.lanes[k];
            cvi_simd::changes_through_ring(ring.vals.data(), ring.capacity, ring.index, now[k], out[k] + c, n);
        }
    }
    for (std::size_t k = 0; k < W; ++k) {
        Buffer<double>& ring = *b.lanes[k];
        // The slot of the newest value is the one before the next write.
        ring.prev_idx = ring.index == 0 ? ring.capacity - 1 : ring.index - 1;
    }
}

// The lane description of CVI: the lane state is the ring of smoothed ranges.
struct CviDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = Buffer<double>;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, cvi::min_len(o[0]), multipliers(p)};
    }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The warm-up consumes 2p - 1 bars and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = BufferExt::init_state(in, p.period);
        s.in_pos = 2 * p.period - 1;
        s.outputs.emplace_back(in[0].size() - (2 * p.period - 1));
        return s;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W == 1) {
            // Re-slotted oldest first, as every multi-series batch is.
            ring_buffer::single_buffer::simd_buffer::oldest_first(*b.lanes[0]);
            run_one(b);
        } else {
            run_series<W>(b);
        }
    }

    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W == 1)
            run_one(b);
        else
            run_shared<W>(b);
    }

    static State finish(const common::Inputs<2>&, const Params& p, Lane&& ring) {
        return {std::move(ring), p.multiplier};
    }

private:
    // One lane: the single-series steady state.
    static void run_one(const lanes::Batch<1, Lane, Params>& b) {
        ensure(b.inputs[0][0].size() == b.steps && b.inputs[0][1].size() == b.steps && b.outputs[0][0].size() == b.steps,
               "cvi: lane windows disagree");
        stream(*b.lanes[0], b.inputs[0][0].data(), b.inputs[0][1].data(), b.outputs[0][0].data(), b.steps,
               b.params[0]->multiplier[0], b.params[0]->multiplier[1]);
    }
};

}  // namespace kelvox::indicators::cvi

KELVOX_LANE_ENTRY_POINTS(cvi, ::kelvox::indicators::cvi::CviDriver)
