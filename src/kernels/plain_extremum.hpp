// Rolling window extremum of plain values, SIMD along time: the kernel the
// single-series MAX, MIN and VHF runs use (and their multi-lane paths, unit
// by unit) when a series holds no NaN and no zero of either sign.
//
// For such values every search form of the window extremum picks the same
// bits (equal values have equal bits), so any association order gives
// exactly the outputs of the step-by-step loop. Periods 2 to 23 of one side
// double windows along time (`doubling`, below). Otherwise the kernel is van Herk /
// Gil-Werman: the series is cut into blocks of p values; the window starting
// at offset t of block m is the suffix of block m from t and the prefix of
// block m + 1 up to t - 1, so out = extreme(suffix[t], prefix[t - 1]), three
// comparisons per value whatever the period. Two consecutive blocks ride in
// the two lanes of a 128-bit vector (a 2x2 transpose of each pair of loads),
// so the prefix and suffix scans are lane-wise and every store is a vector
// store; one pass can serve both sides (VHF). The prefix pass tests that
// each value is plain; the first value that is not stops the kernel, which
// then reports false with `out` partly written, for the caller to redo with
// the exact loop.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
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

namespace kelvox::indicators::window_extremum::plain {

using Side = ring_buffer::extremum::Side;

// Scratch the kernel needs for a period: two prefix lanes per offset.
inline std::size_t scratch_size(std::uint64_t period) { return 2 * static_cast<std::size_t>(period); }

// Outputs from this many values on are written around the caches: they
// would not stay there anyway, and a streamed store skips reading each line
// before writing it (measured: a loss at 2e5 values, a clear gain at 1e6).
// This kernel streams its vector stores directly, without a buffer.
inline constexpr std::size_t stream_from = kernels::streamed_output::stream_from;

namespace detail {

// Neither NaN nor a zero of either sign.
inline bool is_plain(double v) { return v < 0.0 || v > 0.0; }

template <Side S>
inline double pick(double a, double b) {
    if constexpr (S == Side::Max)
        return a > b ? a : b;
    else
        return a < b ? a : b;
}

// One block at a time (any p), from the block starting at x[b0] on: the
// part the paired loop leaves, and the whole kernel where vectors are not
// available.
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
    if constexpr (S == Side::Max)
        return _mm_max_pd(a, b);
    else
        return _mm_min_pd(a, b);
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
    if constexpr (Stream)
        _mm_stream_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

// Fetches the series 2 KiB ahead of the prefix pass into L1, around the
// outer caches (the suffix pass reads each value once more right after).
// Measured over 1e6 values through the module: without it, period 200
// takes 1.7 times as long; fetched into every level, or 4 or 8 KiB ahead,
// 5 to 10% longer. Always inlined: inlined late, the compiler dropped the
// prefetch.
[[gnu::always_inline]] inline void fetch_ahead(const double* p) {
    constexpr std::uintptr_t ahead = 256 * sizeof(double);
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + ahead), _MM_HINT_NTA);
}

// Keeps loaded pairs in registers: left alone, the compiler folds the
// transposes after them into half loads, and loads and stores, not
// shuffles, are what this kernel runs short of.
inline void in_register(__m128d& a, __m128d& b) { asm("" : "+x"(a), "+x"(b)); }

constexpr Side other(Side s) { return s == Side::Max ? Side::Min : Side::Max; }

// Calls f(side index) for side 0 (S) and, when Dual, side 1 (the other one).
template <bool Dual, class F>
inline void each_side(F&& f) {
    f(std::integral_constant<int, 0>{});
    if constexpr (Dual) f(std::integral_constant<int, 1>{});
}

// The paired loop for side S into out[0], and with Dual also the other side
// into out[1] from the same loads (prefix[0] and prefix[1], 2p values each).
// Large runs stream their outputs around the caches (Stream).
template <Side S, bool Dual, bool Stream>
[[gnu::noinline]] bool paired_blocks(const double* x, std::size_t steps, std::size_t p, double* const* outs,
                                     double* const* prefixes) {
    constexpr int sides = Dual ? 2 : 1;
    // Local copies, so that the pointers stay in registers across the stores.
    double* out[sides];
    double* prefix[sides];
    for (int k = 0; k < sides; ++k) {
        out[k] = outs[k];
        prefix[k] = prefixes[k];
    }
    const std::size_t n = steps + p - 1;
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (std::size_t u = 0; u < p; ++u)
        if (!is_plain(x[u])) return false;  // block 0; later blocks pass through a prefix pass
    // Streamed pairs need 16-byte alignment. Pairs start at even offsets
    // from `out` (see below), so they are aligned when `out` is, as every
    // allocation is; an output on an odd 8-byte boundary takes the
    // one-block-at-a-time loop.
    std::size_t m0 = 0;
    bool odd_out = false;
    for (int k = 0; k < sides; ++k) odd_out |= (reinterpret_cast<std::uintptr_t>(out[k]) & 15) != 0;
    // Pairs (m0, m0 + 1) while blocks m0 .. m0 + 2 lie in the series and
    // both blocks of the pair have all their outputs.
    for (; !(Stream && odd_out) && (m0 + 3) * p <= n && (m0 + 2) * p <= steps; m0 += 2) {
        const double* a_blk = x + m0 * p;
        const double* b_blk = a_blk + p;
        const double* c_blk = b_blk + p;
        // Prefix extremes of blocks m0 + 1 (lane 0) and m0 + 2 (lane 1):
        // prefix[k][2u ..= 2u + 1] holds offset u of both.
        __m128d run[sides];
        each_side<Dual>([&](auto k) { run[k] = _mm_loadh_pd(_mm_load_sd(b_blk), c_blk); });
        // Offsets u and u + 1 of both blocks. Returns their products, for
        // the test that every value is plain: a product of values is
        // ordered and non-zero only if each of them is (a NaN stays NaN, a
        // zero gives zero or, with an infinity, NaN). Products of tiny
        // values underflow to zero and so refuse a plain series: the caller
        // then takes the exact loop, which costs time, never bits. One
        // test per four or eight offsets instead of one per value: this loop's time
        // is its instruction count.
        const auto step = [&](std::size_t u) {
            const __m128d b = _mm_loadu_pd(b_blk + u), c = _mm_loadu_pd(c_blk + u);
            const __m128d lo = _mm_unpacklo_pd(b, c), hi = _mm_unpackhi_pd(b, c);
            each_side<Dual>([&](auto k) {
                constexpr Side T = k == 0 ? S : other(S);
                run[k] = pick2<T>(run[k], lo);
                _mm_storeu_pd(prefix[k] + 2 * u, run[k]);
                run[k] = pick2<T>(run[k], hi);
                _mm_storeu_pd(prefix[k] + 2 * u + 2, run[k]);
            });
            return _mm_mul_pd(b, c);
        };
        std::size_t u = 0;
        // One fetch per 64 bytes of the 2p values this pair moves on by.
        // One side: eight offsets per turn, then four, since the loop's own
        // instructions count (a few percent at period 200). Both sides keep
        // four: with eight their registers spill (VHF took 1.5 times as long).
        if constexpr (!Dual) {
            for (; u + 8 <= p; u += 8) {
                fetch_ahead(c_blk + 2 * u);
                fetch_ahead(c_blk + 2 * u + 8);
                const __m128d q0 = step(u), q1 = step(u + 2), q2 = step(u + 4), q3 = step(u + 6);
                ok = _mm_and_pd(ok, plain2(_mm_mul_pd(_mm_mul_pd(q0, q1), _mm_mul_pd(q2, q3))));
            }
        }
        for (; u + 4 <= p; u += 4) {
            fetch_ahead(c_blk + 2 * u);
            const __m128d q0 = step(u), q1 = step(u + 2);
            ok = _mm_and_pd(ok, plain2(_mm_mul_pd(q0, q1)));
        }
        if (u + 2 <= p) {
            ok = _mm_and_pd(ok, plain2(step(u)));
            u += 2;
        }
        if (u < p) {
            const __m128d v = _mm_loadh_pd(_mm_load_sd(b_blk + u), c_blk + u);
            ok = _mm_and_pd(ok, plain2(v));
            each_side<Dual>([&](auto k) {
                constexpr Side T = k == 0 ? S : other(S);
                run[k] = pick2<T>(run[k], v);
                _mm_storeu_pd(prefix[k] + 2 * u, run[k]);
            });
        }
        if (_mm_movemask_pd(ok) != 3) return false;
        // Suffix extremes of blocks m0 (lane 0) and m0 + 1 (lane 1), from the
        // block end down, merged with the prefix of the block after each.
        // Every store is an aligned pair: block m0 starts at an even offset,
        // so its pairs are (t, t + 1), t even. When p is odd, block m0 + 1
        // starts at an odd offset: its pairs are (t + 1, t + 2), the newer
        // half from the step before, and the last output of block m0 pairs
        // with the first of block m0 + 1.
        std::size_t t = p;
        __m128d s[sides], top[sides], newer[sides];
        each_side<Dual>(
            [&](auto k) { s[k] = top[k] = newer[k] = _mm_loadh_pd(_mm_load_sd(a_blk + p - 1), b_blk + p - 1); });
        if (p & 1) {
            t = p - 1;
            each_side<Dual>([&](auto k) {
                constexpr Side T = k == 0 ? S : other(S);
                top[k] = newer[k] = t > 0 ? pick2<T>(s[k], _mm_loadu_pd(prefix[k] + 2 * (t - 1))) : s[k];
            });
        }
        // Offsets t and t + 1 (t even); the first offset, t = 0, has no
        // prefix to merge (Inner false).
        const auto down = [&](std::size_t t, auto inner) {
            __m128d a = _mm_loadu_pd(a_blk + t), b = _mm_loadu_pd(b_blk + t);
            in_register(a, b);
            const __m128d lo = _mm_unpacklo_pd(a, b), hi = _mm_unpackhi_pd(a, b);
            each_side<Dual>([&](auto k) {
                constexpr Side T = k == 0 ? S : other(S);
                double* a_out = out[k] + m0 * p;
                double* b_out = a_out + p;
                s[k] = pick2<T>(s[k], hi);
                const __m128d o1 = pick2<T>(s[k], _mm_loadu_pd(prefix[k] + 2 * t));
                s[k] = pick2<T>(s[k], lo);
                __m128d o0 = s[k];
                if constexpr (decltype(inner)::value) o0 = pick2<T>(s[k], _mm_loadu_pd(prefix[k] + 2 * (t - 1)));
                store_pair<Stream>(a_out + t, _mm_unpacklo_pd(o0, o1));
                if (p & 1) {
                    store_pair<Stream>(b_out + t + 1, _mm_unpackhi_pd(o1, newer[k]));
                    newer[k] = o0;
                } else {
                    store_pair<Stream>(b_out + t, _mm_unpackhi_pd(o0, o1));
                }
            });
        };
        if (t >= 2) {
            if constexpr (!Dual) {
                for (; t >= 10; t -= 8) {
                    down(t - 2, std::true_type{});
                    down(t - 4, std::true_type{});
                    down(t - 6, std::true_type{});
                    down(t - 8, std::true_type{});
                }
            }
            for (; t >= 6; t -= 4) {
                down(t - 2, std::true_type{});
                down(t - 4, std::true_type{});
            }
            if (t == 4) down(2, std::true_type{});
            down(0, std::false_type{});
        }
        if (p & 1)
            each_side<Dual>(
                [&](auto k) { store_pair<Stream>(out[k] + m0 * p + p - 1, _mm_move_sd(newer[k], top[k])); });
    }
    if constexpr (Stream) _mm_sfence();
    bool done = scalar_blocks<S>(x, steps, p, out[0], m0 * p, prefix[0]);
    if constexpr (Dual) done = done && scalar_blocks<other(S)>(x, steps, p, out[1], m0 * p, prefix[1]);
    return done;
}

// Windows of short periods by doubling along time. Outputs i and i + 1 ride
// in one vector ("pair" j holds offsets 2j and 2j + 1). Level 1 is the
// extreme of each value and the next, from two overlapping loads; level k
// the extreme of level k - 1 at offsets i and i + 2^(k-1), so 2^k values;
// the output of p = 2^K + D values is level K at i and at i + D (an odd D
// takes the halves of two neighbouring pairs). K + 1 comparisons, two loads
// and one store per pair of outputs, no scratch and no transpose: at period
// 14, 0.47 ns per value in the first-level cache against 0.64 for the block
// pairs, and 0.57 against 0.8 over 1e6 values (periods 16 to 23: 0.56 to
// 0.70 against 0.72 to 0.76, and about as fast in the cache). Each level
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
    static constexpr std::size_t lead(std::size_t k) { return k == K ? reach : lead(k + 1) + (std::size_t{1} << (k - 1)); }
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
            // paired_blocks for why it tests each of them.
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
// vectors than there are registers: periods 24 to 31 measured from 10%
// faster to 3% slower than the block pairs over 1e6 values.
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
        // Streamed pairs need 16-byte alignment, which every allocation has.
        if (steps >= stream_from && (reinterpret_cast<std::uintptr_t>(out) & 15) == 0)
            return detail::doubling_for<S, true>(x, steps, p, out, scratch.data());
        return detail::doubling_for<S, false>(x, steps, p, out, scratch.data());
    }
    double* const outs[1] = {out};
    double* const pre[1] = {scratch.data()};
    if (steps >= stream_from) return detail::paired_blocks<S, false, true>(x, steps, p, outs, pre);
    return detail::paired_blocks<S, false, false>(x, steps, p, outs, pre);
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
    double* const outs[2] = {highs, lows};
    double* const pre[2] = {scratch.data(), scratch.data() + scratch_size(period)};
    if (steps >= stream_from) return detail::paired_blocks<Side::Max, true, true>(x, steps, p, outs, pre);
    return detail::paired_blocks<Side::Max, true, false>(x, steps, p, outs, pre);
#else
    return detail::scalar_blocks<Side::Max>(x, steps, p, highs, 0, scratch.data()) &&
           detail::scalar_blocks<Side::Min>(x, steps, p, lows, 0, scratch.data());
#endif
}

}  // namespace kelvox::indicators::window_extremum::plain
