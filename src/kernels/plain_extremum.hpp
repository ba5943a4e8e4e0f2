// Rolling window extremum of plain values, SIMD along time: the kernel the
// single-series MAX, MIN and VHF runs use (and their multi-lane paths, unit
// by unit) when a series holds no NaN and no zero of either sign.
//
// For such values every search form of the window extremum picks the same
// bits (equal values have equal bits), so any association order gives
// exactly the outputs of the step-by-step loop. The kernel is van Herk /
// Gil-Werman: the series is cut into blocks of p values; the window starting
// at offset t of block m is the suffix of block m from t and the prefix of
// block m + 1 up to t - 1, so out = extreme(suffix[t], prefix[t - 1]), three
// comparisons per value whatever the period. Two consecutive blocks ride in
// the two lanes of a 128-bit vector (a 2x2 transpose of each pair of loads),
// so the prefix and suffix scans are lane-wise and every store is a vector
// store. The prefix pass tests that each value is plain; the first value
// that is not stops the kernel, which then reports false with `out` partly
// written, for the caller to redo with the exact loop.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

#include "core/internal_error.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::window_extremum::plain {

using Side = ring_buffer::extremum::Side;

// Scratch the kernel needs for a period: two prefix lanes per offset.
inline std::size_t scratch_size(std::uint64_t period) { return 2 * static_cast<std::size_t>(period); }

// Outputs from this many values on are written around the caches: they
// would not stay there anyway, and a streamed store skips reading each line
// before writing it.
// (Measured: a loss at 2e5 values, a clear gain at 1e6.)
inline constexpr std::size_t stream_from = std::size_t{1} << 19;

namespace detail {

// Neither NaN nor a zero of either sign.
inline bool is_plain(double v) { return v < 0.0 || v > 0.0; }

template <Side S>
inline double pick(double a, double b) {
    if constexpr (S == Side::Max) return a > b ? a : b;
    else return a < b ? a : b;
}

// One block at a time (any p), from block `b0` on: the part the paired
// loop leaves, and the whole kernel where vectors are not available.
template <Side S>
bool scalar_blocks(const double* x, std::size_t steps, std::size_t p, double* out, std::size_t b0, double* prefix) {
    const std::size_t n = steps + p - 1;
    for (std::size_t i = b0; i < n; ++i)
        if (!is_plain(x[i])) return false;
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
    if constexpr (S == Side::Max) return _mm_max_pd(a, b);
    else return _mm_min_pd(a, b);
}

// All ones in a lane whose value is plain: ordered and not equal to zero.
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
    if constexpr (Stream) _mm_stream_pd(p, v);
    else _mm_storeu_pd(p, v);
}

// Fetches the series ahead of the prefix pass into L1, around the outer
// caches (the suffix pass reads each value once more right after): a gain
// from the first window that outgrows L1 on.
inline void fetch_ahead(const double* p) {
    constexpr std::uintptr_t ahead = 512 * sizeof(double);
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + ahead), _MM_HINT_NTA);
}

// Large runs stream their outputs around the caches (Stream).
template <Side S, bool Stream>
[[gnu::noinline]] bool paired_blocks(const double* x, std::size_t steps, std::size_t p, double* out, double* prefix) {
    const std::size_t n = steps + p - 1;
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (std::size_t u = 0; u < p; ++u)
        if (!is_plain(x[u])) return false;  // block 0; later blocks pass through a prefix pass
    // Streamed pairs need 16-byte alignment. Pairs start at even offsets
    // from `out` (see below), so they are aligned when `out` is, as every
    // allocation is; an output on an odd 8-byte boundary takes the
    // one-block-at-a-time loop.
    const bool odd_out = (reinterpret_cast<std::uintptr_t>(out) & 15) != 0;
    if (Stream && odd_out) return scalar_blocks<S>(x, steps, p, out, 0, prefix);
    std::size_t m0 = 0;
    // Pairs (m0, m0 + 1) while blocks m0 .. m0 + 2 lie in the series and
    // both blocks of the pair have all their outputs.
    for (; (m0 + 3) * p <= n && (m0 + 2) * p <= steps; m0 += 2) {
        const double* a_blk = x + m0 * p;
        const double* b_blk = a_blk + p;
        const double* c_blk = b_blk + p;
        // Prefix extremes of blocks m0 + 1 (lane 0) and m0 + 2 (lane 1):
        // prefix[2u ..= 2u + 1] holds offset u of both.
        __m128d run = _mm_loadh_pd(_mm_load_sd(b_blk), c_blk);
        std::size_t u = 0;
        for (; u + 2 <= p; u += 2) {
            fetch_ahead(c_blk + u);
            const __m128d b = _mm_loadu_pd(b_blk + u), c = _mm_loadu_pd(c_blk + u);
            ok = _mm_and_pd(ok, _mm_and_pd(plain2(b), plain2(c)));
            run = pick2<S>(run, _mm_unpacklo_pd(b, c));
            _mm_storeu_pd(prefix + 2 * u, run);
            run = pick2<S>(run, _mm_unpackhi_pd(b, c));
            _mm_storeu_pd(prefix + 2 * u + 2, run);
        }
        if (u < p) {
            const __m128d v = _mm_loadh_pd(_mm_load_sd(b_blk + u), c_blk + u);
            ok = _mm_and_pd(ok, plain2(v));
            run = pick2<S>(run, v);
            _mm_storeu_pd(prefix + 2 * u, run);
        }
        if (_mm_movemask_pd(ok) != 3) return false;
        // Suffix extremes of blocks m0 (lane 0) and m0 + 1 (lane 1), from the
        // block end down, merged with the prefix of the block after each.
        // Every store is an aligned pair: block m0 starts at an even offset,
        // so its pairs are (t, t + 1), t even. When p is odd, block m0 + 1
        // starts at an odd offset: its pairs are (t + 1, t + 2), the newer
        // half from the step before, and the last output of block m0 pairs
        // with the first of block m0 + 1.
        double* a_out = out + m0 * p;
        double* b_out = a_out + p;
        std::size_t t = p;
        __m128d s = _mm_loadh_pd(_mm_load_sd(a_blk + p - 1), b_blk + p - 1);
        __m128d top = s, newer = s, first = s;
        if (p & 1) {
            t = p - 1;
            top = t > 0 ? pick2<S>(s, _mm_loadu_pd(prefix + 2 * (t - 1))) : s;
            newer = first = top;
        }
        while (t >= 2) {
            t -= 2;
            const __m128d a = _mm_loadu_pd(a_blk + t), b = _mm_loadu_pd(b_blk + t);
            s = pick2<S>(s, _mm_unpackhi_pd(a, b));
            const __m128d o1 = pick2<S>(s, _mm_loadu_pd(prefix + 2 * t));
            s = pick2<S>(s, _mm_unpacklo_pd(a, b));
            const __m128d o0 = t > 0 ? pick2<S>(s, _mm_loadu_pd(prefix + 2 * (t - 1))) : s;
            store_pair<Stream>(a_out + t, _mm_unpacklo_pd(o0, o1));
            if (p & 1) {
                store_pair<Stream>(b_out + t + 1, _mm_unpackhi_pd(o1, newer));
                newer = first = o0;
            } else {
                store_pair<Stream>(b_out + t, _mm_unpackhi_pd(o0, o1));
            }
        }
        if (p & 1) store_pair<Stream>(a_out + p - 1, _mm_move_sd(first, top));
    }
    if constexpr (Stream) _mm_sfence();
    return scalar_blocks<S>(x, steps, p, out, m0 * p, prefix);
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
    if (steps >= stream_from) return detail::paired_blocks<S, true>(x, steps, p, out, scratch.data());
    return detail::paired_blocks<S, false>(x, steps, p, out, scratch.data());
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

}  // namespace kelvox::indicators::window_extremum::plain
