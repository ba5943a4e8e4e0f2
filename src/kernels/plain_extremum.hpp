// Rolling window extremum of plain values, SIMD along time: the kernel the
// single-series MAX, MIN and VHF runs use (and their multi-lane paths, unit
// by unit) when a series holds no NaN and no zero of either sign.
//
// For such values every search form of the window extremum picks the same
// bits (equal values have equal bits), so any association order gives
// exactly the outputs of the step-by-step loop. Periods 2 to 23 of one side
// double windows along time (`doubling`, below). Otherwise the kernel is van
// Herk / Gil-Werman with even and odd values in the two lanes of a 128-bit
// vector (`even_odd_blocks`): the series is cut into blocks; the window
// starting at offset t of block m is the suffix of block m from t and the
// prefix of block m + 1 up to t - 1, a few comparisons per value whatever the
// period; one pass can serve both sides (VHF). The kernels test that each
// value is plain as they load it; a value that is not makes the kernel
// report false with `out` partly written, for the caller to redo with the
// exact loop.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "core/internal_error.hpp"
#include "kernels/streamed_output.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::kernels::window_extremum::plain {

using Side = ring_buffer::extremum::Side;

// Scratch the kernel needs for a period: two prefix lanes per offset.
inline std::size_t scratch_size(std::uint64_t period) { return 2 * static_cast<std::size_t>(period); }

// Outputs from this many values on are written around the caches: they
// would not stay there anyway, and a streamed store skips reading each line
// before writing it (measured: a loss at 2e5 values, a clear gain at 1e6).
// This kernel streams its vector stores directly, without a buffer.
inline constexpr std::size_t stream_from = kernels::streamed_output::stream_from;

namespace detail {

using ring_buffer::extremum::is_plain;

// Whether x[from .. to) are all plain, one value at a time.
inline bool all_plain(const double* x, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (!is_plain(x[i])) return false;
    return true;
}

// Whether a run of `steps` outputs into `outs` is streamed: from
// stream_from outputs on, and only where every output is 16-byte aligned
// for the streamed pairs, as every allocation is.
inline bool streamed(std::size_t steps, std::initializer_list<const double*> outs) {
    if (steps < stream_from) return false;
    for (const double* o : outs)
        if ((reinterpret_cast<std::uintptr_t>(o) & 15) != 0) return false;
    return true;
}

template <Side S>
inline double pick(double a, double b) {
    if constexpr (S == Side::Max)
        return a > b ? a : b;
    else
        return a < b ? a : b;
}

// One block at a time (any p), from the block starting at x[b0] on: the
// part the vector loops leave, and the whole kernel where vectors are not
// available.
template <Side S>
bool scalar_blocks(const double* x, std::size_t steps, std::size_t p, double* out, std::size_t b0, double* prefix) {
    const std::size_t n = steps + p - 1;
    if (!all_plain(x, b0, n)) return false;
    for (std::size_t b = b0; b < steps; b += p) {
        // Prefix extremes of the next block, as far as the series goes.
        const std::size_t next = b + p;
        const std::size_t plen = next < n ? std::min(p, n - next) : 0;
        if (plen > 0) {
            double m = x[next];
            prefix[0] = m;
            for (std::size_t j = 1; j < plen; ++j) {
                m = pick<S>(m, x[next + j]);
                prefix[j] = m;
            }
        }
        // Suffix extremes of this block, merged with the prefixes.
        const std::size_t last = std::min(b + p, steps);  // outputs of this block: b .. last - 1
        double s = x[b + p - 1];
        for (std::size_t i = b + p - 1; i > b; --i) {
            s = pick<S>(s, x[i]);
            if (i < last) out[i] = pick<S>(s, prefix[i - b - 1]);
        }
        out[b] = pick<S>(s, x[b]);
    }
    return true;
}

#if defined(__SSE2__)

template <Side S>
inline __m128d pick2(__m128d a, __m128d b) {
    if constexpr (S == Side::Max)
        return _mm_max_pd(a, b);
    else
        return _mm_min_pd(a, b);
}

// All ones in a lane whose value is plain: ordered and not equal to zero.
// The vector loops pass it a product of several values: a product is
// ordered and non-zero only if each of its factors is (a NaN stays NaN, a
// zero gives zero or, with an infinity, NaN). Products of tiny values
// underflow to zero and so refuse a plain series: the caller then takes the
// exact loop, which costs time, never bits. One test per several values
// instead of one per value: these loops' time is their instruction count.
inline __m128d plain2(__m128d v) {
    const __m128d zero = _mm_setzero_pd();
#if defined(__AVX__)
    return _mm_cmp_pd(v, zero, _CMP_NEQ_OQ);
#else
    return _mm_or_pd(_mm_cmplt_pd(v, zero), _mm_cmpgt_pd(v, zero));
#endif
}

// Two outputs at p, 16-byte aligned when streamed: around the caches, or
// through them.
template <bool Stream>
inline void store_pair(double* p, __m128d v) {
    if constexpr (Stream)
        _mm_stream_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

// Fetches the series 2 KiB (and `further` values) ahead into L1, around the
// outer caches. Measured over 1e6 values through the module, for the van
// Herk blocks: without it, period 200 takes 1.7 times as long; fetched into
// every level, or 4 or 8 KiB ahead, 5 to 10% longer. Always inlined:
// inlined late, the compiler dropped the prefetch. The address is formed as
// an integer, so it may lie past the end of the series.
[[gnu::always_inline]] inline void fetch_ahead(const double* p, std::size_t further = 0) {
    const std::uintptr_t ahead = (256 + further) * sizeof(double);
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + ahead), _MM_HINT_NTA);
}

constexpr Side other(Side s) { return s == Side::Max ? Side::Min : Side::Max; }

// Calls f(side index) for side 0 (S) and, when Dual, side 1 (the other one).
template <bool Dual, class F>
inline void each_side(F&& f) {
    f(std::integral_constant<int, 0>{});
    if constexpr (Dual) f(std::integral_constant<int, 1>{});
}

// Periods from 24 on with even and odd values in the two lanes: pair j is
// (x[2j], x[2j + 1]), straight from memory, no transposes. With p = 2q or
// 2q + 1, W_j, the lane-wise extreme of pairs j .. j + q - 1, holds the
// extreme of the even and of the odd values of x[2j ..= 2j + 2q - 1], and
//   p = 2q:     out[2j] = ext(W_j.lo, W_j.hi), out[2j + 1] = ext(W_j.hi, W_{j+1}.lo);
//   p = 2q + 1: each also takes the other lane of W_{j+1} that lies in its window,
// one shuffle and two or three comparisons per pair of outputs. W is van
// Herk over blocks of q pairs: W_{mq+t} = ext(suffix of block m from t,
// prefix of block m + 1 up to t - 1). One loop per block: forward over block
// m + 1 (its prefixes, merged with the suffixes of block m from the scratch)
// while its own suffixes go backward into the other half of the scratch, so
// that the two chains of comparisons hide each other's latency and the
// backward pass reads the lines the forward pass has just fetched. Over 1e6
// values at period 200, 0.66 ns per value against 0.81 for the blocks of
// p values with two blocks in the lanes (and a transpose per load) that it
// replaced; 0.59 against 0.67 in the second-level cache. The forward loop
// tests the values for plainness four pairs at a time.
template <Side S, bool Dual, bool Odd, bool Stream>
[[gnu::noinline]] bool even_odd_blocks(const double* x, std::size_t steps, std::size_t p, double* const* outs,
                                       double* scratch) {
    constexpr int sides = Dual ? 2 : 1;
    const std::size_t n = steps + p - 1;
    const std::size_t q = p / 2;
    if (!all_plain(x, 0, 2 * q)) return false;  // block 0; later blocks pass through a forward loop
    // Per side: suf, the suffixes of block m; next, those of block m + 1,
    // being taken (2q values each).
    double* out[sides];
    double* suf[sides];
    double* next[sides];
    for (int k = 0; k < sides; ++k) {
        out[k] = outs[k];
        suf[k] = scratch + 2 * k * p;
        next[k] = suf[k] + 2 * q;
    }
    each_side<Dual>([&](auto k) {
        constexpr Side T = k == 0 ? S : other(S);
        __m128d s = _mm_loadu_pd(x + 2 * (q - 1));
        _mm_storeu_pd(suf[k] + 2 * (q - 1), s);
        for (std::size_t t = q - 1; t >= 1; --t) {
            s = pick2<T>(s, _mm_loadu_pd(x + 2 * (t - 1)));
            _mm_storeu_pd(suf[k] + 2 * (t - 1), s);
        }
    });
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    std::size_t m = 0;
    // Block m while blocks m and m + 1 lie in the series and all its
    // outputs exist.
    for (; 2 * (m + 2) * q <= n && 2 * (m + 1) * q <= steps; ++m) {
        const double* b_blk = x + 2 * (m + 1) * q;
        // W of the block's first pair (its whole suffix), the prefix run of
        // block m + 1 and its suffix run.
        __m128d w[sides], run[sides], s[sides];
        const __m128d first = _mm_loadu_pd(b_blk), last = _mm_loadu_pd(b_blk + 2 * (q - 1));
        ok = _mm_and_pd(ok, plain2(first));  // the forward loop tests the other pairs
        each_side<Dual>([&](auto k) {
            w[k] = _mm_loadu_pd(suf[k]);
            run[k] = first;
            s[k] = last;
            _mm_storeu_pd(next[k] + 2 * (q - 1), last);
        });
        // Output pair j of the block from W_j and W_{j+1}.
        const auto emit = [&](auto k, std::size_t j, __m128d wj, __m128d wj1) {
            constexpr Side T = decltype(k)::value == 0 ? S : other(S);
            __m128d r = pick2<T>(wj, _mm_shuffle_pd(wj, wj1, 1));
            if constexpr (Odd) r = pick2<T>(r, wj1);
            store_pair<Stream>(out[k] + 2 * m * q + 2 * j, r);
        };
        // Pair u of block m + 1 forward (u >= 1), pair q - 1 - u backward.
        const auto step = [&](std::size_t u) {
            const std::size_t v = q - 1 - u;
            const __m128d a = _mm_loadu_pd(b_blk + 2 * u), b = _mm_loadu_pd(b_blk + 2 * v);
            each_side<Dual>([&](auto k) {
                constexpr Side T = k == 0 ? S : other(S);
                const __m128d wn = pick2<T>(_mm_loadu_pd(suf[k] + 2 * u), run[k]);
                emit(k, u - 1, w[k], wn);
                w[k] = wn;
                run[k] = pick2<T>(run[k], a);
                s[k] = pick2<T>(s[k], b);
                _mm_storeu_pd(next[k] + 2 * v, s[k]);
            });
            return a;
        };
        std::size_t u = 1;
        for (; u + 4 <= q; u += 4) {
            // A block further than 2 KiB: the backward loop of the next
            // block starts at its far end (without it, periods 400 to 1000
            // took 1.15 to 1.3 times as long over 1e6 values).
            fetch_ahead(b_blk + 2 * u, 2 * q);
            const __m128d a = step(u), b = step(u + 1), c = step(u + 2), d = step(u + 3);
            ok = _mm_and_pd(ok, plain2(_mm_mul_pd(_mm_mul_pd(a, b), _mm_mul_pd(c, d))));
        }
        for (; u < q; ++u) ok = _mm_and_pd(ok, plain2(step(u)));
        each_side<Dual>([&](auto k) {
            emit(k, q - 1, w[k], run[k]);  // W after the block: the whole of block m + 1
            std::swap(suf[k], next[k]);
        });
    }
    if constexpr (Stream) _mm_sfence();
    if (_mm_movemask_pd(ok) != 3) return false;
    bool done = scalar_blocks<S>(x, steps, p, out[0], 2 * m * q, scratch);
    if constexpr (Dual) done = done && scalar_blocks<other(S)>(x, steps, p, out[1], 2 * m * q, scratch);
    return done;
}

// even_odd_blocks with the parity of p and the store form chosen at run
// time.
template <Side S, bool Dual>
bool even_odd_for(const double* x, std::size_t steps, std::size_t p, double* const* outs, double* scratch) {
    const bool stream = Dual ? streamed(steps, {outs[0], outs[1]}) : streamed(steps, {outs[0]});
    if (p & 1)
        return stream ? even_odd_blocks<S, Dual, true, true>(x, steps, p, outs, scratch)
                      : even_odd_blocks<S, Dual, true, false>(x, steps, p, outs, scratch);
    return stream ? even_odd_blocks<S, Dual, false, true>(x, steps, p, outs, scratch)
                  : even_odd_blocks<S, Dual, false, false>(x, steps, p, outs, scratch);
}

// Windows of short periods by doubling along time. Outputs i and i + 1 ride
// in one vector ("pair" j holds offsets 2j and 2j + 1). Level 1 is the
// extreme of each value and the next, from two overlapping loads; level k
// the extreme of level k - 1 at offsets i and i + 2^(k-1), so 2^k values;
// the output of p = 2^K + D values is level K at i and at i + D (an odd D
// takes the halves of two neighbouring pairs). K + 1 comparisons, two loads
// and one store per pair of outputs, no scratch and no transpose: at period
// 14, 0.47 ns per value in the first-level cache and 0.57 over 1e6 values
// (periods 16 to 23: 0.56 to 0.70). Each level
// keeps the pairs its successor still needs in a few registers; level 1
// runs `lead` pairs ahead of the outputs.
template <std::size_t K, std::size_t D>
struct Doubling {
    static_assert(K >= 1 && K <= 4 && D < (std::size_t{1} << K) && D < 8, "doubling: periods 2 to 23");
    static constexpr std::size_t period = (std::size_t{1} << K) + D;
    static constexpr std::size_t reach = (D + 1) / 2;  // pairs of level K past the output pair
    // Pairs each level keeps: level k < K feeds level k + 1 from 2^(k-1)
    // pairs on; level K feeds the output.
    static constexpr std::size_t keep(std::size_t k) { return k < K ? (std::size_t{1} << (k - 1)) + 1 : reach + 1; }
    // How far level k runs ahead of the outputs, in pairs.
    static constexpr std::size_t lead(std::size_t k) {
        return k == K ? reach : lead(k + 1) + (std::size_t{1} << (k - 1));
    }
    // The most any level keeps.
    static constexpr std::size_t ring = [] {
        std::size_t r = 0;
        for (std::size_t k = 1; k <= K; ++k) r = std::max(r, keep(k));
        return r;
    }();
};

// The value and the next of pair m, as a vector each.
[[gnu::always_inline]] inline void load_pair(const double* x, std::size_t m, __m128d& xl, __m128d& xr) {
    xl = _mm_loadu_pd(x + 2 * m);
    xr = _mm_loadu_pd(x + 2 * m + 1);
}

// Short series and the outputs past the last whole group of pairs take the
// one-block-at-a-time loop (prefix: p values of scratch).
template <Side S, std::size_t K, std::size_t D, bool Stream>
[[gnu::noinline]] bool doubling(const double* x, std::size_t steps, double* out, double* prefix) {
    using G = Doubling<K, D>;
    constexpr std::size_t p = G::period, lead = G::lead(1), R = G::ring;
    const std::size_t n = steps + p - 1;
    // Output pair j reads up to x[2 (j + lead) + 2]: the pairs whose loads
    // and outputs both lie in the series.
    const std::size_t by_loads = n >= 2 * lead + 3 ? (n - 2 * lead - 3) / 2 + 1 : 0;
    const std::size_t pairs = std::min(steps / 2, by_loads);
    if (pairs < lead + 4) return scalar_blocks<S>(x, steps, p, out, 0, prefix);
    // lv[k][r]: level k + 1's pairs, oldest first.
    __m128d lv[K][R];
    for (auto& l : lv)
        for (auto& v : l) v = _mm_setzero_pd();
    // Loads pair m of level 1 and moves every level on by one pair; the
    // levels' newest pairs stand at m - (lead - lead(k)).
    const auto advance = [&](__m128d xl, __m128d xr) {
#pragma GCC unroll 4
        for (std::size_t k = 0; k < K; ++k) {
            const std::size_t kept = G::keep(k + 1);
#pragma GCC unroll 8
            for (std::size_t r = 0; r + 1 < kept; ++r) lv[k][r] = lv[k][r + 1];
            lv[k][kept - 1] = k == 0 ? pick2<S>(xl, xr) : pick2<S>(lv[k - 1][0], lv[k - 1][G::keep(k) - 1]);
        }
    };
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (std::size_t m = 0; m < lead; ++m) {
        __m128d xl, xr;
        load_pair(x, m, xl, xr);
        ok = _mm_and_pd(ok, plain2(xl));
        advance(xl, xr);
    }
    const auto output = [&]() {
        const __m128d* top = lv[K - 1];
        if constexpr (D == 0)
            return top[0];
        else if constexpr (D % 2 == 0)
            return pick2<S>(top[0], top[D / 2]);
        else
            return pick2<S>(top[0], _mm_shuffle_pd(top[(D - 1) / 2], top[(D + 1) / 2], 1));
    };
    std::size_t j = 0;
    for (; j + 4 <= pairs; j += 4) {
        fetch_ahead(x + 2 * (j + lead));
        __m128d q = _mm_setzero_pd();
#pragma GCC unroll 4
        for (std::size_t u = 0; u < 4; ++u) {
            __m128d xl, xr;
            load_pair(x, j + u + lead, xl, xr);
            // The product of the eight values the four pairs start: see
            // plain2 for why it tests each of them.
            q = u == 0 ? xl : _mm_mul_pd(q, xl);
            advance(xl, xr);
            store_pair<Stream>(out + 2 * (j + u), output());
        }
        ok = _mm_and_pd(ok, plain2(q));
    }
    if constexpr (Stream) _mm_sfence();
    if (_mm_movemask_pd(ok) != 3) return false;
    return scalar_blocks<S>(x, steps, p, out, 2 * j, prefix);
}

// Periods the doubling kernel serves. Past them the levels keep more
// vectors than there are registers, and the van Herk blocks take over.
inline constexpr std::size_t doubling_below = 24;

// The doubling kernel of period p (2 to 23): K = floor(log2 p), D = p - 2^K.
template <Side S, bool Stream>
bool doubling_for(const double* x, std::size_t steps, std::size_t p, double* out, double* prefix) {
    using Kernel = bool (*)(const double*, std::size_t, double*, double*);
    static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
        constexpr auto k_of = [](std::size_t q) { return static_cast<std::size_t>(std::bit_width(q)) - 1; };
        return std::array<Kernel, sizeof...(I)>{
            &doubling<S, k_of(I + 2), I + 2 - (std::size_t{1} << k_of(I + 2)), Stream>...};
    }(std::make_index_sequence<doubling_below - 2>{});
    ensure(p >= 2 && p < doubling_below, "plain extremum: doubling for a period outside 2 to 23");
    return table[p - 2](x, steps, out, prefix);
}

#endif

}  // namespace detail

// Extremes of the `steps` windows of p >= 1 values of x (which holds
// steps + p - 1 values): out[i] is the extreme of x[i ..= i + p - 1].
// `scratch` holds at least scratch_size(p) values. Returns false, with
// `out` partly written, when a value is NaN or a zero.
template <Side S>
bool sliding(const double* x, std::size_t steps, std::uint64_t period, double* out, std::span<double> scratch) {
    ensure(period >= 1 && scratch.size() >= scratch_size(period), "plain extremum: scratch shorter than the period");
    const std::size_t p = static_cast<std::size_t>(period);
    if (steps == 0) return true;
#if defined(__SSE2__)
    if (p >= 2 && p < detail::doubling_below) {
        if (detail::streamed(steps, {out})) return detail::doubling_for<S, true>(x, steps, p, out, scratch.data());
        return detail::doubling_for<S, false>(x, steps, p, out, scratch.data());
    }
    if (p < 2) return detail::scalar_blocks<S>(x, steps, p, out, 0, scratch.data());
    double* const outs[1] = {out};
    return detail::even_odd_for<S, false>(x, steps, p, outs, scratch.data());
#else
    return detail::scalar_blocks<S>(x, steps, p, out, 0, scratch.data());
#endif
}

// The same with scratch of its own.
template <Side S>
bool sliding(const double* x, std::size_t steps, std::uint64_t period, double* out) {
    std::vector<double> scratch(scratch_size(period));
    return sliding<S>(x, steps, period, out, scratch);
}

// Maxima into `highs` and minima into `lows` in one pass, as sliding gives
// each; `scratch` holds at least 2 * scratch_size(p) values.
inline bool sliding_both(const double* x, std::size_t steps, std::uint64_t period, double* highs, double* lows,
                         std::span<double> scratch) {
    ensure(period >= 1 && scratch.size() / 2 >= scratch_size(period),
           "plain extremum: scratch shorter than the period");
    const std::size_t p = static_cast<std::size_t>(period);
    if (steps == 0) return true;
#if defined(__SSE2__)
    // Short periods: the doubling kernel once per side, measured faster
    // there than both sides in one pass of the even/odd blocks.
    if (p < detail::doubling_below)
        return sliding<Side::Max>(x, steps, period, highs, scratch) &&
               sliding<Side::Min>(x, steps, period, lows, scratch);
    double* const outs[2] = {highs, lows};
    return detail::even_odd_for<Side::Max, true>(x, steps, p, outs, scratch.data());
#else
    return detail::scalar_blocks<Side::Max>(x, steps, p, highs, 0, scratch.data()) &&
           detail::scalar_blocks<Side::Min>(x, steps, p, lows, 0, scratch.data());
#endif
}

}  // namespace kelvox::kernels::window_extremum::plain
