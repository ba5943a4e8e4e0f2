// Chain kernels over lanes: the one driver of the recursive lane kernels
// (smoothings, running sums, running weighted sums), and the carries most
// kernels share.
//
// A chain kernel says what one lane does, written once for packs of any
// width V (V = 1 is one lane on its own):
//
//   struct K {
//       static constexpr std::size_t ins = 1, outs = 1;  // values per lane and step into / out of the chain
//       static constexpr std::size_t streams = 2;        // optional: arrays one lane reads or writes
//                                                        // along time (default ins + outs)
//       template <std::size_t V> struct Carry { ... };   // the running values of V lanes
//                                                        // (and their per-lane constants)
//       template <std::size_t V> Carry<V> gather(std::size_t lane) const;   // lanes [lane, lane + V)
//       template <std::size_t V> void scatter(std::size_t lane, const Carry<V>&) const;
//       // Steps [i, i + V) of one lane, along time: the chain's inputs. Work
//       // that needs no chain (a difference of two inputs, a product by a
//       // per-lane constant) belongs here, V steps per instruction.
//       template <std::size_t V> void read(std::size_t lane, std::size_t i, Pack<V> (&x)[ins]) const;
//       // One step of V lanes: the chain.
//       template <std::size_t V> void step(Carry<V>&, const Pack<V> (&x)[ins], Pack<V> (&y)[outs]) const;
//       // Steps [i, i + V) of one lane, along time: finishing work (a
//       // division, a scale) and the stores.
//       template <std::size_t V> void write(std::size_t lane, std::size_t i, const Pack<V> (&y)[outs]) const;
//       // A warm-up pass (seeding several series at once with the module's
//       // own step) has outs = 0, a step without `y` and no `write`: only
//       // the carries come out.
//       // Optional, for a kernel that reads several arrays per lane: steps
//       // per lane taken together (a multiple of every V: a cache line), and
//       // how many steps each lane of a pass runs ahead of the one before.
//       static constexpr std::size_t block_steps = 8, lane_skew = 24;
//   };
//
// Most kernels need no carry of their own: derive from `RunningValue<W>`
// (one running value per lane and one per-lane factor, e.g. SMA's sum and
// 1 / period) or `RunningValues<W, N>` (N running values per lane, e.g.
// WMA's sum and weighted sum), point its `value` pointers at the lanes'
// records and take its carry in `step`. RunningValues<W, N, F> also carries
// F per-lane constants for the step. A running sum over a window reads
// its entering and leaving values through `SlidingWindows<W>`.
//
// `run_chains<W>(k, steps)` advances lanes [0, W) by `steps`: V lanes per
// pack, a few packs interleaved so that their chains hide each other's
// latency, blocks of V steps transposed in registers between `read`/`write`
// and `step`. Steps that do not fill a block run lane by lane with V = 1.
// A kernel with `block_steps` reads that many steps of one lane at a time,
// so each of its arrays is read a whole line at a time, and runs the lanes of
// a pass `lane_skew` steps apart: arrays that share their offset within a
// page (as large NumPy arrays do) then fall in different cache sets instead
// of evicting each other's lines between touches (ATR over sixteen such
// series: 0.44 of the single calls skewed, 1.5 not).
// Each lane sees its own operations in its own order, whatever the width, so
// the bits are those of the kernel run on that lane alone, which are the
// single-series bits when `step` is the single-series step.
//
// The pass function copies the kernel, so its pointers and constants are
// locals that no output store can be taken to overwrite: nothing is reloaded
// per step.
#pragma once
#include <cstddef>
#include <span>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::kernels::lane_packs {

// Most lanes interleaved in one pass: enough independent chains to cover an
// fma latency, few enough that the carries and a block stay in registers.
inline constexpr std::size_t pass_lanes = 8;

// Memory streams one pass keeps going (input windows and outputs of all its
// lanes). Beyond this the hardware prefetchers lose track and the pass waits
// on the caches: a kernel with more arrays per lane runs fewer lanes at once.
inline constexpr std::size_t pass_streams = 16;

// The carry of a chain kernel whose lanes each run one value, read from
// and written back to the lane's record, with one constant factor: derive
// the kernel from it, fill value[k] and factor[k] for each lane k, and take
// a RunningCarry<V> in `step`.
template <std::size_t V>
struct RunningCarry {
    Pack<V> value, factor;
};

template <std::size_t W>
struct RunningValue {
    double* value[W];  // the records' running values
    double factor[W];

    template <std::size_t V>
    using Carry = RunningCarry<V>;
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        return {make_pack<V>([&](std::size_t k) { return *value[lane + k]; }),
                make_pack<V>([&](std::size_t k) { return factor[lane + k]; })};
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        for (std::size_t k = 0; k < V; ++k) *value[lane + k] = lane_packs::lane<V>(c.value, k);
    }
};

// The carry of a chain kernel whose lanes each run N values, each read from
// and written back to its own place (a field of the lane's record), and F
// per-lane constants the step needs: derive the kernel from it, point
// value[n][k] at value n of lane k, fill factor[f][k], and take a
// RunningCarries<V, N, F> in `step`. Per-lane constants that only `read`
// or `write` use stay in the kernel.
template <std::size_t V, std::size_t N, std::size_t F = 0>
struct RunningCarries {
    Pack<V> value[N];
    Pack<V> factor[F];
};
template <std::size_t V, std::size_t N>
struct RunningCarries<V, N, 0> {
    Pack<V> value[N];
};

namespace detail {
// The per-lane constants of RunningValues: none takes no room in the kernel,
// which the driver copies into every pass.
template <std::size_t W, std::size_t F>
struct LaneFactors {
    double factor[F][W];
};
template <std::size_t W>
struct LaneFactors<W, 0> {};
}  // namespace detail

template <std::size_t W, std::size_t N, std::size_t F = 0>
struct RunningValues : detail::LaneFactors<W, F> {
    double* value[N][W];

    template <std::size_t V>
    using Carry = RunningCarries<V, N, F>;
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        Carry<V> c{};
#pragma GCC unroll 4
        for (std::size_t n = 0; n < N; ++n)
            c.value[n] = make_pack<V>([&](std::size_t k) { return *value[n][lane + k]; });
        if constexpr (F > 0) {
#pragma GCC unroll 4
            for (std::size_t f = 0; f < F; ++f)
                c.factor[f] = make_pack<V>([&](std::size_t k) { return this->factor[f][lane + k]; });
        }
        return c;
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        for (std::size_t k = 0; k < V; ++k)
#pragma GCC unroll 4
            for (std::size_t n = 0; n < N; ++n) *value[n][lane + k] = lane_packs::lane<V>(c.value[n], k);
    }
};

// N running sums side by side (a ratio of two sums, two window sums): the
// step adds term n to sum n and gives the sums as they stand. A kernel
// derives from it and adds its read and write.
template <std::size_t W, std::size_t N>
struct RunningSums : RunningValues<W, N> {
    template <std::size_t V>
    void step(RunningCarries<V, N>& c, const Pack<V> (&x)[N], Pack<V> (&y)[N]) const {
#pragma GCC unroll 4
        for (std::size_t n = 0; n < N; ++n) {
            c.value[n] = c.value[n] + x[n];
            y[n] = c.value[n];
        }
    }
};

// The inputs of a running sum over a window (SMA, WMA): W windows sliding
// by one value per step. Lane k's window holds `period` values of history,
// then the step's new values, so step i adds window[period + i] and drops
// window[i]. Derive the kernel from it beside its carry; `read` takes
// `entering<V>` and `leaving<V>`, whose difference (and any product by a
// per-lane constant) it forms along time before the transpose. Two streams
// per lane besides the outputs.
template <std::size_t W>
struct SlidingWindows {
    const double* enter[W];
    const double* leave[W];

    void slide_over(std::size_t k, const double* window, std::size_t period) {
        leave[k] = window;
        enter[k] = window + period;
    }
    // Lane k over a batch's input: `period` values of history, then exactly
    // `steps` new ones; any other length is a broken batch (`what`).
    void slide_over(std::size_t k, std::span<const double> series, std::size_t period, std::size_t steps,
                    const char* what) {
        ensure(series.size() == period + steps, what);
        slide_over(k, series.data(), period);
    }
    template <std::size_t V>
    Pack<V> entering(std::size_t lane, std::size_t i) const {
        return load<V>(enter[lane] + i);
    }
    template <std::size_t V>
    Pack<V> leaving(std::size_t lane, std::size_t i) const {
        return load<V>(leave[lane] + i);
    }
};

namespace detail {

template <class K>
constexpr std::size_t streams() {
    if constexpr (requires { K::streams; })
        return K::streams;
    else
        return K::ins + K::outs;
}

// Packs of V lanes run together, a power of two dividing `packs`: as many as
// pass_streams allows, at least one, at most pass_lanes / V (and two).
constexpr std::size_t packs_per_pass(std::size_t packs, std::size_t V, std::size_t streams) {
    const std::size_t by_streams = pass_streams / (streams * V);
    const std::size_t most = pass_lanes / V < 2 ? 2 : pass_lanes / V;
    std::size_t g = 1;
    while (g * 2 <= packs && g * 2 <= by_streams && g * 2 <= most) g *= 2;
    return g;
}

// One step of a kernel, with or without outputs (a warm-up pass has none).
template <std::size_t V, class K, class C, std::size_t I, std::size_t O1>
[[gnu::always_inline]] inline void step_of(const K& k, C& c, const Pack<V> (&x)[I], Pack<V> (&y)[O1]) {
    if constexpr (K::outs > 0)
        k.template step<V>(c, x, y);
    else
        k.template step<V>(c, x);
}
template <std::size_t V, class K, std::size_t O1>
[[gnu::always_inline]] inline void write_of(const K& k, std::size_t lane, std::size_t i, const Pack<V> (&y)[O1]) {
    if constexpr (K::outs > 0) k.template write<V>(lane, i, y);
}

template <std::size_t V, std::size_t G, class K>
void chain_pass(const K& kernel, std::size_t lane0, std::size_t from, std::size_t to);

// Lanes [lane0, lane0 + V * G) from step `from` to step `to`: blocks of V
// steps, then the rest lane by lane.
template <std::size_t V, std::size_t G, class K>
[[gnu::always_inline]] inline void chain_body(const K& k, std::size_t lane0, std::size_t from, std::size_t to) {
    constexpr std::size_t I = K::ins, O = K::outs, O1 = O > 0 ? O : 1;
    typename K::template Carry<V> c[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) c[g] = k.template gather<V>(lane0 + g * V);
    std::size_t i = from;
    if constexpr (V > 1) {
        for (; to - i >= V; i += V) {
            // x[g][j][t]: input j of the lanes of pack g at step i + t.
            Pack<V> x[G][I][V];
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G; ++g) {
                Pack<V> along[V][I];
#pragma GCC unroll 16
                for (std::size_t l = 0; l < V; ++l) k.template read<V>(lane0 + g * V + l, i, along[l]);
#pragma GCC unroll 4
                for (std::size_t j = 0; j < I; ++j) {
#pragma GCC unroll 16
                    for (std::size_t l = 0; l < V; ++l) x[g][j][l] = along[l][j];
                    transpose<V>(x[g][j]);
                }
            }
            // Step-major, so that the packs' chains interleave.
            Pack<V> y[G][O1][V];
#pragma GCC unroll 16
            for (std::size_t t = 0; t < V; ++t) {
#pragma GCC unroll 16
                for (std::size_t g = 0; g < G; ++g) {
                    Pack<V> xs[I], ys[O1];
#pragma GCC unroll 4
                    for (std::size_t j = 0; j < I; ++j) xs[j] = x[g][j][t];
                    step_of<V>(k, c[g], xs, ys);
#pragma GCC unroll 4
                    for (std::size_t o = 0; o < O; ++o) y[g][o][t] = ys[o];
                }
            }
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G && O > 0; ++g) {
#pragma GCC unroll 4
                for (std::size_t o = 0; o < O; ++o) transpose<V>(y[g][o]);
#pragma GCC unroll 16
                for (std::size_t l = 0; l < V; ++l) {
                    Pack<V> along[O1];
#pragma GCC unroll 4
                    for (std::size_t o = 0; o < O; ++o) along[o] = y[g][o][l];
                    write_of<V>(k, lane0 + g * V + l, i, along);
                }
            }
        }
    } else {
        for (; i < to; ++i) {
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G; ++g) {
                Pack<1> x[I], y[O1];
                k.template read<1>(lane0 + g, i, x);
                step_of<1>(k, c[g], x, y);
                write_of<1>(k, lane0 + g, i, y);
            }
        }
    }
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) k.template scatter<V>(lane0 + g * V, c[g]);
    if constexpr (V > 1)
        if (i < to) chain_pass<1, G * V>(k, lane0, i, to);
}

// chain_body on a copy of the kernel, so that its pointers and constants
// stay in registers. A leaf: the carries stay in registers too.
template <std::size_t V, std::size_t G, class K>
[[gnu::noinline, gnu::flatten]] void chain_pass(const K& kernel, std::size_t lane0, std::size_t from, std::size_t to) {
    const K k = kernel;
    chain_body<V, G>(k, lane0, from, to);
}

// chain_body on the caller's copy, for the few dozen steps each lane of
// line_pass runs alone: copying a kernel that holds several arrays per lane
// cost more than reloading its pointers (ATR over 16 series of 300 bars:
// 16% of the call).
template <std::size_t V, std::size_t G, class K>
[[gnu::noinline, gnu::flatten]] void chain_steps(const K& k, std::size_t lane0, std::size_t from, std::size_t to) {
    chain_body<V, G>(k, lane0, from, to);
}

template <class K>
constexpr std::size_t block_steps() {
    if constexpr (requires { K::block_steps; })
        return K::block_steps;
    else
        return 0;
}

// Lanes [lane0, lane0 + V * G) from step `from` to step `to` in blocks of B
// steps per lane, lane l of the pass Z * l steps ahead of lane 0: each lane
// first runs its lead alone, and after the blocks its rest alone. The packs
// run one after the other within a block; their chains overlap in the
// processor (interleaved step by step, B steps of G packs spill).
template <std::size_t V, std::size_t G, std::size_t B, std::size_t Z, class K>
[[gnu::noinline, gnu::flatten]] void line_pass(const K& kernel, std::size_t lane0, std::size_t from, std::size_t to) {
    constexpr std::size_t L = V * G, I = K::ins, O = K::outs, O1 = O > 0 ? O : 1, Q = B / V;
    static_assert(B % V == 0, "blocks hold whole packs");
    if (to - from < Z * (L - 1) + B) {
        chain_pass<1, L>(kernel, lane0, from, to);
        return;
    }
    const K k = kernel;
    for (std::size_t l = 1; l < L; ++l) chain_steps<1, 1>(k, lane0 + l, from, from + Z * l);
    typename K::template Carry<V> c[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) c[g] = k.template gather<V>(lane0 + g * V);
    std::size_t i = from;
    for (; to - i >= Z * (L - 1) + B; i += B) {
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) {
            // x[j][t]: input j of the pack's lanes at their step t of the block.
            Pack<V> x[I][B];
#pragma GCC unroll 16
            for (std::size_t q = 0; q < Q; ++q) {
                Pack<V> along[V][I];
#pragma GCC unroll 16
                for (std::size_t l = 0; l < V; ++l) {
                    const std::size_t lane = g * V + l;
                    k.template read<V>(lane0 + lane, i + Z * lane + q * V, along[l]);
                }
#pragma GCC unroll 4
                for (std::size_t j = 0; j < I; ++j) {
                    Pack<V> r[V];
#pragma GCC unroll 16
                    for (std::size_t l = 0; l < V; ++l) r[l] = along[l][j];
                    transpose<V>(r);
#pragma GCC unroll 16
                    for (std::size_t t = 0; t < V; ++t) x[j][q * V + t] = r[t];
                }
            }
            Pack<V> y[O1][B];
#pragma GCC unroll 16
            for (std::size_t t = 0; t < B; ++t) {
                Pack<V> xs[I], ys[O1];
#pragma GCC unroll 4
                for (std::size_t j = 0; j < I; ++j) xs[j] = x[j][t];
                step_of<V>(k, c[g], xs, ys);
#pragma GCC unroll 4
                for (std::size_t o = 0; o < O; ++o) y[o][t] = ys[o];
            }
#pragma GCC unroll 16
            for (std::size_t q = 0; q < Q && O > 0; ++q) {
                Pack<V> along[V][O1];
#pragma GCC unroll 4
                for (std::size_t o = 0; o < O; ++o) {
                    Pack<V> r[V];
#pragma GCC unroll 16
                    for (std::size_t t = 0; t < V; ++t) r[t] = y[o][q * V + t];
                    transpose<V>(r);
#pragma GCC unroll 16
                    for (std::size_t l = 0; l < V; ++l) along[l][o] = r[l];
                }
#pragma GCC unroll 16
                for (std::size_t l = 0; l < V; ++l) {
                    const std::size_t lane = g * V + l;
                    write_of<V>(k, lane0 + lane, i + Z * lane + q * V, along[l]);
                }
            }
        }
    }
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) k.template scatter<V>(lane0 + g * V, c[g]);
    for (std::size_t l = 0; l < L; ++l) chain_steps<1, 1>(k, lane0 + l, i + Z * l, to);
}

}  // namespace detail

// Advances lanes [0, W) of kernel k by `steps` steps, V lanes per pack (W
// and V powers of two; V = 1 runs every lane on its own). Every V gives the
// same bits.
template <std::size_t W, std::size_t V0 = block_width, class K>
    requires(W >= 1 && (W & (W - 1)) == 0 && PackWidth<V0>)
void run_chains(const K& k, std::size_t steps) {
    constexpr std::size_t V = W < V0 ? W : V0;
    constexpr std::size_t B = detail::block_steps<K>();
    if constexpr (B > 0 && V > 1) {
        // Whole lines per lane keep many streams going; two packs cover the
        // chain's latency (four ran slower), one where each lane has more
        // than four arrays, whose streams would crowd the prefetchers (ATR
        // over 16 series with its true ranges: 5% faster so, NATR with both
        // optional outputs 8 to 14%).
        constexpr std::size_t G0 = detail::streams<K>() > 4 ? 1 : 2;
        constexpr std::size_t G = W / V < G0 ? W / V : G0;
        for (std::size_t lane = 0; lane < W; lane += V * G) detail::line_pass<V, G, B, K::lane_skew>(k, lane, 0, steps);
    } else {
        constexpr std::size_t G = detail::packs_per_pass(W / V, V, detail::streams<K>());
        for (std::size_t lane = 0; lane < W; lane += V * G) detail::chain_pass<V, G>(k, lane, 0, steps);
    }
}

}  // namespace kelvox::kernels::lane_packs
