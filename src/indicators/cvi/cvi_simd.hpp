// CVI's lane ring: the rings of L series of one period side by side, one
// lane vector per slot with one set of positions, and its write-back into
// the per-series rings. Also the lane kernels of the drivers: the smoothing
// inputs and the percentage changes of one series, and the smoothing chains
// of many lanes in transposed blocks.
#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "indicators/cvi/cvi.hpp"
#include "core/internal_error.hpp"
#include "kernels/packs.hpp"
#include "kernels/step_rows.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/single_buffer/single_simd_buffer.hpp"

namespace kelvox::indicators::cvi_simd {

// r[t] = range_of(high[t], low[t]), packed along the series.
[[gnu::noinline]] inline void ranges(const double* __restrict high, const double* __restrict low,
                                     double* __restrict r, std::size_t n) {
    namespace lp = kernels::lane_packs;
    constexpr std::size_t V = lp::block_width;
    const lp::Pack<V> floor_v = lp::broadcast<V>(cvi::range_floor);
    std::size_t t = 0;
    // The maximum gives the floor for a NaN difference, as range_of does.
    for (; t + V <= n; t += V) lp::store<V>(r + t, lp::max_or_second(lp::load<V>(high + t) - lp::load<V>(low + t), floor_v));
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
    namespace lp = kernels::lane_packs;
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
                p[g] = lp::fma(p[g], bv[g], av[g] * lp::broadcast<V>(range[t + j]));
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
    namespace lp = kernels::lane_packs;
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
    const T hundred = lp::broadcast<V>(100.0), floor_v = lp::broadcast<V>(cvi::range_floor);
    std::uint64_t index = index_io;
    // One step of group g: the single-series step of each of its lanes.
    auto step = [&](std::size_t g, const T& range, double* slot) {
        double* cell = slot + g * V;
        const T old = lp::load<V>(cell);
        p[g] = lp::fma(p[g], bv[g], av[g] * range);
        lp::store<V>(cell, p[g]);
        return ((p[g] - old) / old) * hundred;
    };
    // The range of a bar is per lane: taken along the rows, before the
    // transpose, it needs one transpose instead of one per input.
    auto range = [&](const auto& h, const auto& l) {
        return lp::max_or_second(h - l, lp::broadcast<sizeof(h) / sizeof(double)>(cvi::range_floor));
    };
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
            const T o = step(g, lp::max_or_second(h - l, floor_v), slot);
            for (std::size_t j = 0; j < V; ++j) out[g * V + j][t] = o[j];
        }
        index = index + 1 == cap ? 0 : index + 1;
    }
    for (std::size_t g = 0; g < G; ++g) lp::store<V>(prev + g * V, p[g]);
    index_io = index;
}

}  // namespace kelvox::indicators::cvi_simd

namespace kelvox::indicators::cvi_simd::import {

using cvi::Buffer;

struct SimdBufferExt {
    // Splits the lane ring and moves lane k's ring into states[k], k < L;
    // references after the L-th are left alone.
    template <std::size_t L>
    static void write_states(const Buffer<math::LaneVector<L>>& lanes, std::span<Buffer<double>* const> states) {
        ensure(states.size() >= L, "index out of range: cvi scatter needs one ring per lane");
        std::vector<Buffer<double>> rings = ring_buffer::single_buffer::simd_buffer::to_f64_buffers<L>(lanes);
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "cvi: lane scatter given a missing ring");
            *states[k] = std::move(rings[k]);
        }
    }
};

}  // namespace kelvox::indicators::cvi_simd::import
