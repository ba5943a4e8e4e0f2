// CVI over N pairs of high and low series or N periods at once on the lane
// runners. Each unit is warmed up by the single-series warm-up, then runs in
// its own lane with the single-series operations, so every output and state
// is bit-identical to a single-series call.
//
// N pairs: every batch re-slots the rings oldest first (the layout the
// returned states of a multi-series run have always had). N periods: every
// lane stands at the same bar and keeps its own ring of its own period.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/internal_error.hpp"
#include "indicators/cvi/cvi.hpp"
#include "kernels/packs.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cvi {

// The lane kernels of the drivers: the smoothing inputs and the percentage
// changes of one series, and the smoothing chains of many lanes in
// transposed blocks.

// r[t] = range_of(high[t], low[t]), packed along the series.
[[gnu::noinline]] inline void ranges(const double* __restrict high, const double* __restrict low,
                                     double* __restrict r, std::size_t n) {
    constexpr std::size_t V = lp::block_width;
    std::size_t t = 0;
    for (; t + V <= n; t += V) lp::store<V>(r + t, cvi::range_of(lp::load<V>(high + t), lp::load<V>(low + t)));
    for (; t < n; ++t) r[t] = cvi::range_of(high[t], low[t]);
}

// out[t] = change(now[t], old[t]), packed along the series.
[[gnu::noinline]] inline void changes(const double* __restrict now, const double* __restrict old,
                                      double* __restrict out, std::size_t n) {
    for (std::size_t t = 0; t < n; ++t) out[t] = cvi::change(now[t], old[t]);
}

// One lane's n new smoothed values now[0 .. n - 1] pushed through its ring:
// out[t] is the change of now[t] against the value `cap` steps back, and the
// ring ends as n single steps leave it.
inline void changes_through_ring(double* ring, std::uint64_t cap, std::uint64_t& index, const double* now,
                                 double* out, std::size_t n) {
    const kernels::lane_packs::Leaving lv = kernels::lane_packs::leaving(ring, cap, index, now, n);
    std::size_t at = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        changes(now + at, lv.run[r], out + at, lv.len[r]);
        at += lv.len[r];
    }
    kernels::lane_packs::push_all(ring, cap, index, now, n);
}

// G groups of V lanes smoothing one series of ranges, each lane with its own
// multipliers: lane k's value prev[k] becomes fma(prev, beta[k], alpha[k] *
// range[t]) at step t and is written to now[k][t]. The groups' chains are
// interleaved step by step, so their latencies overlap.
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void smooth_shared(const double* range, const double* alpha, const double* beta, double* prev,
                                     double* const* now_rows, std::size_t n) {
    using T = lp::Pack<V>;
    constexpr std::size_t W = V * G;
    double* now[W];
    for (std::size_t k = 0; k < W; ++k) now[k] = now_rows[k];
    std::array<T, G> p, av, bv;
    for (std::size_t g = 0; g < G; ++g) {
        p[g] = lp::load<V>(prev + g * V);
        av[g] = lp::load<V>(alpha + g * V);
        bv[g] = lp::load<V>(beta + g * V);
    }
    std::size_t t = 0;
    for (; t + V <= n; t += V) {
        for (std::size_t g = 0; g < G; ++g) {
            T xn[V];
            for (std::size_t j = 0; j < V; ++j) {
                p[g] = cvi::smooth(p[g], bv[g], av[g], lp::broadcast<V>(range[t + j]));
                xn[j] = p[g];
            }
            lp::store_block(now + g * V, t, xn);
        }
    }
    for (std::size_t g = 0; g < G; ++g) lp::store<V>(prev + g * V, p[g]);
    for (std::size_t k = 0; k < W; ++k) {
        double pk = prev[k];
        for (std::size_t i = t; i < n; ++i) {
            pk = cvi::smooth(pk, beta[k], alpha[k], range[i]);
            now[k][i] = pk;
        }
        prev[k] = pk;
    }
}

// G groups of V lanes of one period through n steps in lane form: the bars
// come in transposed blocks, lane k's smoothed value prev[k] becomes
// fma(prev, beta[k], alpha[k] * range(high[k][t], low[k][t])), the value it
// replaces in the lane ring (slot s holds lane k at ring[s * W + k]; one
// write position for all lanes) is the one `cap` steps back, and out[k][t]
// receives the change, transposed back. Blocks of 8 steps (a cache line of
// every row) with the groups' chains interleaved inside; the bars of a block
// further on are prefetched (measured with four lanes: a little faster at
// 1e6 points). Meant for a few lanes at a time: see run_series.
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void steps_in_lanes(const double* const* high_rows, const double* const* low_rows,
                                      double* const* out_rows, double* ring, std::uint64_t cap,
                                      std::uint64_t& index_io, double* prev, const double* alpha, const double* beta,
                                      std::size_t n) {
    using T = lp::Pack<V>;
    constexpr std::size_t W = V * G;
    constexpr std::size_t B = 8;
    constexpr std::size_t ahead = 8 * B;  // prefetch distance in steps
    static_assert(B % V == 0);
    const double* high[W];
    const double* low[W];
    double* out[W];
    for (std::size_t k = 0; k < W; ++k) {
        high[k] = high_rows[k];
        low[k] = low_rows[k];
        out[k] = out_rows[k];
    }
    std::array<T, G> p, av, bv;
    for (std::size_t g = 0; g < G; ++g) {
        p[g] = lp::load<V>(prev + g * V);
        av[g] = lp::load<V>(alpha + g * V);
        bv[g] = lp::load<V>(beta + g * V);
    }
    std::uint64_t index = index_io;
    // One step of group g: the single-series step of each of its lanes.
    auto step = [&](std::size_t g, const T& range, double* slot) {
        double* cell = slot + g * V;
        const T old = lp::load<V>(cell);
        p[g] = cvi::smooth(p[g], bv[g], av[g], range);
        lp::store<V>(cell, p[g]);
        return cvi::change(p[g], old);
    };
    // The range of a bar is per lane: taken along the rows, before the
    // transpose, it needs one transpose instead of one per input.
    auto range = [](auto h, auto l) { return cvi::range_of(h, l); };
    std::size_t t = 0;
    for (; t + B <= n; t += B) {
        if (t + ahead < n)
            for (std::size_t k = 0; k < W; ++k) {
                __builtin_prefetch(high[k] + t + ahead);
                __builtin_prefetch(low[k] + t + ahead);
            }
        for (std::size_t u = 0; u < B; u += V) {
            std::array<double*, V> slot;
            for (std::size_t j = 0; j < V; ++j) {
                slot[j] = ring + index * W;
                index = index + 1 == cap ? 0 : index + 1;
            }
            for (std::size_t g = 0; g < G; ++g) {
                T xr[V], o[V];
                lp::load_block_with(high + g * V, low + g * V, t + u, xr, range);
                for (std::size_t j = 0; j < V; ++j) o[j] = step(g, xr[j], slot[j]);
                lp::store_block(out + g * V, t + u, o);
            }
        }
    }
    for (; t < n; ++t) {
        double* slot = ring + index * W;
        for (std::size_t g = 0; g < G; ++g) {
            T h, l;
            for (std::size_t j = 0; j < V; ++j) {
                h[j] = high[g * V + j][t];
                l[j] = low[g * V + j][t];
            }
            const T o = step(g, cvi::range_of(h, l), slot);
            for (std::size_t j = 0; j < V; ++j) out[g * V + j][t] = o[j];
        }
        index = index + 1 == cap ? 0 : index + 1;
    }
    for (std::size_t g = 0; g < G; ++g) lp::store<V>(prev + g * V, p[g]);
    index_io = index;
}

// W series of one period: the rings re-slotted oldest first (the layout the
// returned states keep), every step in lane form, the rings scattered back.
// The lanes run in passes of a few: a pass reads two rows and writes one per
// lane, and the 48 rows of sixteen lanes at once are more than the
// prefetchers follow (PERFORMANCE.md, "Kernels in chunks with a ring").
// Two groups of V lanes per pass keep two chains in flight.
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
        ring.oldest_first();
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
        steps_in_lanes<V, P / V>(high.data() + first, low.data() + first, out.data() + first,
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
        ranges(high + c, low + c, rows[0], n);
        smooth_shared<V, W / V>(rows[0], alpha.data(), beta.data(), prev.data(), now.data(), n);
        for (std::size_t k = 0; k < W; ++k) {
            Buffer<double>& ring = b.lane(k);
            changes_through_ring(ring.vals.data(), ring.capacity, ring.index, now[k], out[k] + c, n);
        }
    }
    for (std::size_t k = 0; k < W; ++k) {
        Buffer<double>& ring = b.lane(k);
        // The slot of the newest value is the one before the next write.
        ring.prev_idx = ring.index == 0 ? ring.capacity - 1 : ring.index - 1;
    }
}

// The lane description of CVI: the lane state is the ring of smoothed ranges.
struct CviDriver : lanes::SpecFacts<2, IndicatorState, cvi::Options> {
    using Lane = Buffer<double>;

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
            if constexpr (!Shared) b.lane(0).oldest_first();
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
