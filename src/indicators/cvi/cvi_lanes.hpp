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
void run_series(const lanes::Batch<W, Buffer<double>, Options::Params>& b) {
    constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
    constexpr std::size_t P = W < 2 * V ? W : 2 * V;  // lanes per pass
    static_assert(W % P == 0 && P % V == 0);
    const std::size_t steps = b.steps;
    const std::uint64_t cap = b.lane(0).capacity;
    std::array<const double*, W> high, low;
    std::array<double*, W> out;
    std::array<double, W> prev, alpha, beta;
    for (std::size_t k = 0; k < W; ++k) {
        Buffer<double>& ring = b.lane(k);
        ensure(ring.capacity == cap, "cvi: lane rings disagree");
        ring_buffer::single_buffer::simd_buffer::oldest_first(ring);
        high[k] = b.input(k, 0).data();
        low[k] = b.input(k, 1).data();
        out[k] = b.output(k, 0).data();
        prev[k] = ring.vals[ring.prev_idx];
        const std::array<double, 2> m = multipliers(b.param(k).period);
        alpha[k] = m[0];
        beta[k] = m[1];
    }
    std::vector<double> lane_ring(static_cast<std::size_t>(cap) * P);
    std::uint64_t index = 0;
    for (std::size_t first = 0; first < W; first += P) {
        for (std::size_t k = 0; k < P; ++k) {
            const Buffer<double>& ring = b.lane(first + k);
            for (std::size_t s = 0; s < cap; ++s) lane_ring[s * P + k] = ring.vals[s];
        }
        index = 0;
        cvi_simd::steps_in_lanes<V, P / V>(high.data() + first, low.data() + first, out.data() + first,
                                           lane_ring.data(), cap, index, prev.data() + first, alpha.data() + first,
                                           beta.data() + first, steps);
        for (std::size_t k = 0; k < P; ++k) {
            Buffer<double>& ring = b.lane(first + k);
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
void run_shared(const lanes::Batch<W, Buffer<double>, Options::Params>& b) {
    constexpr std::size_t chunk = 512;
    constexpr std::size_t V = W < kernels::lane_packs::block_width ? W : kernels::lane_packs::block_width;
    const std::size_t steps = b.steps;
    const double* high = b.input(0, 0).data();
    const double* low = b.input(0, 1).data();
    std::array<double*, W> out;
    std::array<double, W> prev, alpha, beta;
    for (std::size_t k = 0; k < W; ++k) {
        const Buffer<double>& ring = b.lane(k);
        ensure(ring.capacity >= 1 && ring.vals.size() == ring.capacity && ring.index < ring.capacity &&
                   ring.prev_idx < ring.capacity,
               "cvi: lane ring unusable");
        out[k] = b.output(k, 0).data();
        prev[k] = ring.vals[ring.prev_idx];
        const std::array<double, 2> m = multipliers(b.param(k).period);
        alpha[k] = m[0];
        beta[k] = m[1];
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
            Buffer<double>& ring = b.lane(k);
            cvi_simd::changes_through_ring(ring.vals.data(), ring.capacity, ring.index, now[k], out[k] + c, n);
        }
    }
    for (std::size_t k = 0; k < W; ++k) {
        Buffer<double>& ring = b.lane(k);
        // The slot of the newest value is the one before the next write.
        ring.prev_idx = ring.index == 0 ? ring.capacity - 1 : ring.index - 1;
    }
}

// The lane description of CVI: the lane state is the ring of smoothed ranges.
struct CviDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = Buffer<double>;
    using Options = cvi::Options;
    using Params = Options::Params;

    // The warm-up consumes 2p - 1 bars and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = BufferExt::init_state(in, p.period);
        s.in_pos = 2 * p.period - 1;
        s.outputs.emplace_back(in[0].size() - (2 * p.period - 1));
        return s;
    }

    // Shared: every lane reads one pair of series (several periods).
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W > 1 && Shared) {
            run_shared<W>(b);
        } else if constexpr (W > 1) {
            run_series<W>(b);
        } else {
            // Re-slotted oldest first, as every multi-series batch is.
            if constexpr (!Shared) ring_buffer::single_buffer::simd_buffer::oldest_first(b.lane(0));
            const std::array<double, 2> m = multipliers(b.param(0).period);
            stream(b.lane(0), b.input(0, 0).data(), b.input(0, 1).data(), b.output(0, 0).data(), b.steps, m[0], m[1]);
        }
    }

    static State finish(const common::Inputs<2>&, const Params& p, Lane&& ring) {
        return {std::move(ring), multipliers(p.period)};
    }
};

}  // namespace kelvox::indicators::cvi

KELVOX_LANE_ENTRY_POINTS(cvi, ::kelvox::indicators::cvi::CviDriver)
