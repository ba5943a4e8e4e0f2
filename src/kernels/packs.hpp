// Lane packs: the one vector type of the lane kernels, the bridge between
// lanes whose series live in their own arrays and packed vectors that hold
// one step of several lanes. Here: the pack type and its loads, stores and
// broadcasts; the transposes, in registers and between rows in memory and
// packs of one step (`transpose`, `load_block`, `store_block`,
// `load_block_with`); and the packed maths that plain operators do not give
// (`fma`, `add_first`, `abs`, `sqrt`, `trunc`, `max_num`, `min_num`,
// `select`, `max_or_second`, `min_or_second`, `max_num_zero`), each also for
// a plain double so that a step is written once for both paths.
//
// A recursive kernel (a smoothing, a running sum) is a chain of dependent
// steps per lane. Run one lane at a time it waits on the latency of every
// step; run V lanes in one packed vector it advances V chains per
// instruction. The lanes' values sit along time in memory, so a block of V
// steps of V lanes is loaded as V packs along time and transposed in
// registers into V packs of one step each (`transpose`), and results go back
// the same way. Work that needs no chain (a difference of two inputs, a
// product by a per-lane constant, a division) is cheaper done along time,
// before the transpose in or after the transpose out.
//
// Moving values between registers changes no bits: a lane kernel built on
// packs gives lane for lane the single-series results as long as each lane
// does the single-series operations in the same order. `chains.hpp` drives
// such kernels; `step_rows.hpp` holds the scratch rows and ring runs of the
// kernels that work through a batch in chunks.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

// The 4-wide packs are passed only to inline functions that never cross a
// library boundary, so the calling convention of 32-byte vectors on targets
// without AVX (where they only serve tests of every width) does not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace kelvox::kernels::lane_packs {

// Doubles per native vector register of the build target. AVX-512 hosts use
// the AVX width too: 4 x 4 is the largest block provided.
#if defined(__AVX__)
inline constexpr std::size_t native_width = 4;
#else
inline constexpr std::size_t native_width = 2;
#endif

// Lanes per pack of the chain driver and the block kernels: 128-bit packs
// where the target has no AVX or splits 256-bit operations in two (the first
// Zen generation: there the wider shuffles cost more than they save).
#if defined(__AVX__) && !defined(__znver1__)
inline constexpr std::size_t block_width = native_width;
#else
inline constexpr std::size_t block_width = 2;
#endif

template <std::size_t V>
concept PackWidth = (V == 1 || V == 2 || V == 4 || V == 8);

namespace detail {
// Vector types by width (an alias template cannot carry a dependent
// vector_size). `U` is the same vector at the alignment of a double, for
// loads and stores anywhere in a series; accesses through it are accesses of
// doubles, so the compiler knows they touch no pointer or counter of the
// caller.
template <std::size_t V>
struct Types;
template <>
struct Types<1> {
    // One lane is a plain double: the compiler handles one-element vectors
    // poorly (through general registers and the stack).
    typedef double P;
    typedef double U;
};
template <>
struct Types<2> {
    typedef double P __attribute__((vector_size(16)));
    typedef double U __attribute__((vector_size(16), aligned(8)));
};
template <>
struct Types<4> {
    typedef double P __attribute__((vector_size(32)));
    typedef double U __attribute__((vector_size(32), aligned(8)));
};
// Eight lanes: partial sums kept eight wide along one series (MD's
// deviation pass), one register on AVX-512 hosts; no transposes or blocks.
template <>
struct Types<8> {
    typedef double P __attribute__((vector_size(64)));
    typedef double U __attribute__((vector_size(64), aligned(8)));
};
}  // namespace detail

// V doubles in one vector register; arithmetic is lane-wise, one IEEE
// operation per lane.
template <std::size_t V>
    requires PackWidth<V>
using Pack = typename detail::Types<V>::P;

// V consecutive doubles from p, at any alignment.
template <std::size_t V>
    requires PackWidth<V>
inline Pack<V> load(const double* p) { return *reinterpret_cast<const typename detail::Types<V>::U*>(p); }

// V consecutive doubles to p, at any alignment.
template <std::size_t V>
    requires PackWidth<V>
inline void store(double* p, Pack<V> v) { *reinterpret_cast<typename detail::Types<V>::U*>(p) = v; }

// x in every lane.
template <std::size_t V>
    requires PackWidth<V>
inline Pack<V> broadcast(double x) {
    if constexpr (V == 1) {
        return x;
    } else {
        Pack<V> r;
        for (std::size_t k = 0; k < V; ++k) r[k] = x;
        return r;
    }
}

// *p in every lane, as one broadcast load. Broadcasts of neighbouring values
// built with `broadcast` get merged by the compiler into one load and a
// shuffle per value, and shuffles share their pipes with the transposes and
// the stores (the first Zen generation: a multi-option cascade kernel ran a
// sixth faster with the plain broadcast loads).
template <std::size_t V>
    requires PackWidth<V>
inline Pack<V> load_broadcast(const double* p) {
    if constexpr (V == 1) {
        return *p;
    } else if constexpr (V == 2) {
#if defined(__AVX__)
        Pack<V> r;
        asm("vmovddup %1, %0" : "=x"(r) : "m"(*p));
        return r;
#elif defined(__SSE3__)
        Pack<V> r;
        asm("movddup %1, %0" : "=x"(r) : "m"(*p));
        return r;
#else
        return broadcast<V>(*p);
#endif
    } else {
#if defined(__AVX__)
        return _mm256_broadcast_sd(p);
#else
        return broadcast<V>(*p);
#endif
    }
}

// The pack whose lane k is f(k).
template <std::size_t V, class F>
    requires PackWidth<V>
inline Pack<V> make_pack(F&& f) {
    if constexpr (V == 1) {
        return f(std::size_t{0});
    } else {
        Pack<V> r;
        for (std::size_t k = 0; k < V; ++k) r[k] = f(k);
        return r;
    }
}

// Lane k of a pack.
template <std::size_t V>
    requires PackWidth<V>
inline double lane(const Pack<V>& p, std::size_t k) {
    if constexpr (V == 1) {
        (void)k;
        return p;
    } else {
        return p[k];
    }
}

// Lanes of a pack (1 for a plain double).
template <class P>
inline constexpr std::size_t lanes_of = sizeof(P) / sizeof(double);

// x in every lane of P, a double or a pack: constants of a step written
// once for both (the Hilbert FIR's taps).
template <class P>
    requires(std::is_same_v<P, double> || std::is_same_v<P, Pack<lanes_of<P>>>)
inline P splat(double x) {
    if constexpr (std::is_same_v<P, double>)
        return x;
    else
        return broadcast<lanes_of<P>>(x);
}

// fma(a, b, c) on doubles or lane by lane on packs: one rounding per lane, as
// std::fma. Kernels written once for double and for packs call it unqualified
// or as lane_packs::fma. With FMA hardware a pack takes one instruction (the
// compiler does not reliably merge per-lane calls into one); without it each
// lane calls std::fma, as the single-series path does.
template <class P>
    requires(std::is_same_v<P, double> || std::is_same_v<P, Pack<lanes_of<P>>>)
inline P fma(P a, P b, P c) {
    if constexpr (std::is_same_v<P, double>) {
        return std::fma(a, b, c);
    } else {
#if defined(__FMA__)
        if constexpr (lanes_of<P> == 2)
            return _mm_fmadd_pd(a, b, c);
        else if constexpr (lanes_of<P> == 4)
            return _mm256_fmadd_pd(a, b, c);
#endif
        P r;
#pragma GCC unroll 8
        for (std::size_t k = 0; k < lanes_of<P>; ++k) r[k] = std::fma(a[k], b[k], c[k]);
        return r;
    }
}

namespace detail {
// Concrete-width shuffles (the vector builtins want non-dependent types).
using P2 = Types<2>::P;
using P4 = Types<4>::P;
inline P2 lo2(P2 a, P2 b) { return __builtin_shufflevector(a, b, 0, 2); }
inline P2 hi2(P2 a, P2 b) { return __builtin_shufflevector(a, b, 1, 3); }
inline P4 lo4(P4 a, P4 b) { return __builtin_shufflevector(a, b, 0, 4, 2, 6); }
inline P4 hi4(P4 a, P4 b) { return __builtin_shufflevector(a, b, 1, 5, 3, 7); }
inline P4 low_halves(P4 a, P4 b) { return __builtin_shufflevector(a, b, 0, 1, 4, 5); }
inline P4 high_halves(P4 a, P4 b) { return __builtin_shufflevector(a, b, 2, 3, 6, 7); }
inline P4 join(P2 lo, P2 hi) { return __builtin_shufflevector(lo, hi, 0, 1, 2, 3); }
}  // namespace detail

// Transposes V packs in registers: r[a][b] becomes r[b][a].
template <std::size_t V>
    requires PackWidth<V>
inline void transpose(Pack<V> (&r)[V]) {
    using namespace detail;
    if constexpr (V == 2) {
        const P2 a = lo2(r[0], r[1]), b = hi2(r[0], r[1]);
        r[0] = a;
        r[1] = b;
    } else if constexpr (V == 4) {
        const P4 a = lo4(r[0], r[1]), b = hi4(r[0], r[1]);
        const P4 c = lo4(r[2], r[3]), d = hi4(r[2], r[3]);
        r[0] = low_halves(a, c);
        r[1] = low_halves(b, d);
        r[2] = high_halves(a, c);
        r[3] = high_halves(b, d);
    }
}

// out[j][k] = rows[k][t + j], j, k < V: step j of every row in one pack.
template <std::size_t V>
    requires PackWidth<V>
inline void load_block(const double* const* rows, std::size_t t, Pack<V> (&out)[V]) {
    if constexpr (V == 1) {
        out[0] = rows[0][t];
    } else if constexpr (V == 2) {
        out[0] = load<2>(rows[0] + t);
        out[1] = load<2>(rows[1] + t);
        transpose<2>(out);
    } else {
        // Halves of rows 0 and 2 (and of rows 1 and 3) side by side, then one
        // in-half unpack per output: no lane-crossing shuffle.
        using namespace detail;
        const P4 a = join(load<2>(rows[0] + t), load<2>(rows[2] + t));
        const P4 b = join(load<2>(rows[1] + t), load<2>(rows[3] + t));
        const P4 c = join(load<2>(rows[0] + t + 2), load<2>(rows[2] + t + 2));
        const P4 d = join(load<2>(rows[1] + t + 2), load<2>(rows[3] + t + 2));
        out[0] = lo4(a, b);
        out[1] = hi4(a, b);
        out[2] = lo4(c, d);
        out[3] = hi4(c, d);
    }
}

// out[j][k] = f(a[k][t + j], b[k][t + j]), j, k < V, for an f that works on
// each lane alone (f is applied to the rows before the transpose, called
// with whole packs): one transpose instead of two for a value of two inputs.
template <std::size_t V, class F>
    requires PackWidth<V>
inline void load_block_with(const double* const* a, const double* const* b, std::size_t t, Pack<V> (&out)[V],
                            const F& f) {
    if constexpr (V == 1) {
        out[0] = f(a[0][t], b[0][t]);
    } else if constexpr (V == 2) {
        out[0] = f(load<2>(a[0] + t), load<2>(b[0] + t));
        out[1] = f(load<2>(a[1] + t), load<2>(b[1] + t));
        transpose<2>(out);
    } else {
        // As load_block: halves of rows 0 and 2 (1 and 3) side by side, f on
        // those, then the in-half unpacks.
        using namespace detail;
        const P4 p = f(join(load<2>(a[0] + t), load<2>(a[2] + t)), join(load<2>(b[0] + t), load<2>(b[2] + t)));
        const P4 q = f(join(load<2>(a[1] + t), load<2>(a[3] + t)), join(load<2>(b[1] + t), load<2>(b[3] + t)));
        const P4 c = f(join(load<2>(a[0] + t + 2), load<2>(a[2] + t + 2)),
                       join(load<2>(b[0] + t + 2), load<2>(b[2] + t + 2)));
        const P4 d = f(join(load<2>(a[1] + t + 2), load<2>(a[3] + t + 2)),
                       join(load<2>(b[1] + t + 2), load<2>(b[3] + t + 2)));
        out[0] = lo4(p, q);
        out[1] = hi4(p, q);
        out[2] = lo4(c, d);
        out[3] = hi4(c, d);
    }
}

// rows[k][t + j] = in[j][k], j, k < V: the inverse of load_block.
template <std::size_t V>
    requires PackWidth<V>
inline void store_block(double* const* rows, std::size_t t, const Pack<V> (&in)[V]) {
    using namespace detail;
    if constexpr (V == 1) {
        rows[0][t] = in[0];
    } else if constexpr (V == 2) {
        store<2>(rows[0] + t, lo2(in[0], in[1]));
        store<2>(rows[1] + t, hi2(in[0], in[1]));
    } else {
        const P4 u0 = lo4(in[0], in[1]);  // rows 0 | 2, steps 0-1
        const P4 u1 = hi4(in[0], in[1]);  // rows 1 | 3, steps 0-1
        const P4 u2 = lo4(in[2], in[3]);  // rows 0 | 2, steps 2-3
        const P4 u3 = hi4(in[2], in[3]);  // rows 1 | 3, steps 2-3
        store<2>(rows[0] + t, __builtin_shufflevector(u0, u0, 0, 1));
        store<2>(rows[2] + t, __builtin_shufflevector(u0, u0, 2, 3));
        store<2>(rows[1] + t, __builtin_shufflevector(u1, u1, 0, 1));
        store<2>(rows[3] + t, __builtin_shufflevector(u1, u1, 2, 3));
        store<2>(rows[0] + t + 2, __builtin_shufflevector(u2, u2, 0, 1));
        store<2>(rows[2] + t + 2, __builtin_shufflevector(u2, u2, 2, 3));
        store<2>(rows[1] + t + 2, __builtin_shufflevector(u3, u3, 0, 1));
        store<2>(rows[3] + t + 2, __builtin_shufflevector(u3, u3, 2, 3));
    }
}

// Packed maths beyond the operators, on doubles and lane by lane on packs.

// a + b, where a NaN in both gives a's: the operand order of the add
// instruction decides the NaN that comes out, and a compiler may swap the
// operands of a plain `+` (the single-series loops keep the running value
// first).
inline double add_first(double a, double b) {
#if defined(__AVX__)
    double r;
    asm("vaddsd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
#elif defined(__SSE2__)
    double r = a;
    asm("addsd %1, %0" : "+x"(r) : "x"(b));
    return r;
#else
    return a + b;
#endif
}
inline Pack<2> add_first(Pack<2> a, Pack<2> b) {
#if defined(__AVX__)
    Pack<2> r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
#elif defined(__SSE2__)
    Pack<2> r = a;
    asm("addpd %1, %0" : "+x"(r) : "x"(b));
    return r;
#else
    return a + b;
#endif
}
inline Pack<4> add_first(Pack<4> a, Pack<4> b) {
#if defined(__AVX__)
    Pack<4> r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
#else
    const Pack<2> lo = add_first(Pack<2>{a[0], a[1]}, Pack<2>{b[0], b[1]});
    const Pack<2> hi = add_first(Pack<2>{a[2], a[3]}, Pack<2>{b[2], b[3]});
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

// |a|: the sign bit cleared, as fabs (NaN payloads kept).
inline double abs(double a) { return std::fabs(a); }
inline Pack<2> abs(Pack<2> a) {
    typedef std::uint64_t U __attribute__((vector_size(16)));
    return (Pack<2>)((U)a & ~(std::uint64_t{1} << 63));
}
inline Pack<4> abs(Pack<4> a) {
    typedef std::uint64_t U __attribute__((vector_size(32)));
    return (Pack<4>)((U)a & ~(std::uint64_t{1} << 63));
}
inline Pack<8> abs(Pack<8> a) {
    typedef std::uint64_t U __attribute__((vector_size(64)));
    return (Pack<8>)((U)a & ~(std::uint64_t{1} << 63));
}

// The square root, correctly rounded per lane.
inline double sqrt(double a) { return std::sqrt(a); }
inline Pack<2> sqrt(Pack<2> a) {
#if defined(__SSE2__)
    return (Pack<2>)_mm_sqrt_pd((__m128d)a);
#else
    return Pack<2>{std::sqrt(a[0]), std::sqrt(a[1])};
#endif
}
inline Pack<4> sqrt(Pack<4> a) {
#if defined(__AVX__)
    return (Pack<4>)_mm256_sqrt_pd((__m256d)a);
#else
    const Pack<2> lo = sqrt(Pack<2>{a[0], a[1]}), hi = sqrt(Pack<2>{a[2], a[3]});
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

// a > b ? a : b: a NaN in a gives b, and so does a tie, -0 against +0
// included (max_or_second(-0, +0) is +0). It agrees with math::max_num(a, b)
// where b is not NaN and a tie of zeros cannot differ in sign (b a positive
// floor, or +0 where either zero may come out).
inline double max_or_second(double a, double b) { return a > b ? a : b; }
inline Pack<2> max_or_second(Pack<2> a, Pack<2> b) {
#if defined(__SSE2__)
    return (Pack<2>)_mm_max_pd((__m128d)a, (__m128d)b);
#else
    return Pack<2>{a[0] > b[0] ? a[0] : b[0], a[1] > b[1] ? a[1] : b[1]};
#endif
}
inline Pack<4> max_or_second(Pack<4> a, Pack<4> b) {
#if defined(__AVX__)
    return (Pack<4>)_mm256_max_pd((__m256d)a, (__m256d)b);
#else
    const Pack<2> lo = max_or_second(Pack<2>{a[0], a[1]}, Pack<2>{b[0], b[1]});
    const Pack<2> hi = max_or_second(Pack<2>{a[2], a[3]}, Pack<2>{b[2], b[3]});
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

// a < b ? a : b: a NaN in a gives b, and so does a tie (+0 against -0
// included), as the x86 min instruction with b second.
inline double min_or_second(double a, double b) { return a < b ? a : b; }
inline Pack<2> min_or_second(Pack<2> a, Pack<2> b) {
#if defined(__SSE2__)
    return (Pack<2>)_mm_min_pd((__m128d)a, (__m128d)b);
#else
    return Pack<2>{a[0] < b[0] ? a[0] : b[0], a[1] < b[1] ? a[1] : b[1]};
#endif
}
inline Pack<4> min_or_second(Pack<4> a, Pack<4> b) {
#if defined(__AVX__)
    return (Pack<4>)_mm256_min_pd((__m256d)a, (__m256d)b);
#else
    const Pack<2> lo = min_or_second(Pack<2>{a[0], a[1]}, Pack<2>{b[0], b[1]});
    const Pack<2> hi = min_or_second(Pack<2>{a[2], a[3]}, Pack<2>{b[2], b[3]});
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

// The IEEE maxNum and minNum, lane by lane: a NaN operand gives the other
// one (both NaN give NaN); on a tie the first. D is a double or a pack.
template <class D>
    requires(std::is_same_v<D, double> || std::is_same_v<D, Pack<lanes_of<D>>>)
inline D max_num(D a, D b) {
    return ((b > a) | (a != a)) ? b : a;
}
template <class D>
    requires(std::is_same_v<D, double> || std::is_same_v<D, Pack<lanes_of<D>>>)
inline D min_num(D a, D b) {
    return ((b < a) | (a != a)) ? b : a;
}

// a where the mask holds, else b, lane by lane: the mask a comparison of
// doubles or of packs gives. D is a double or a pack.
template <class M, class D>
    requires(std::is_same_v<D, double> || std::is_same_v<D, Pack<lanes_of<D>>>)
inline D select(M m, D a, D b) {
    return m ? a : b;
}

// Toward zero, lane by lane (std::trunc's result).
inline double trunc(double a) { return std::trunc(a); }
inline Pack<2> trunc(Pack<2> a) {
#if defined(__SSE4_1__)
    return (Pack<2>)_mm_round_pd((__m128d)a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
    return Pack<2>{std::trunc(a[0]), std::trunc(a[1])};
#endif
}
inline Pack<4> trunc(Pack<4> a) {
#if defined(__AVX__)
    return (Pack<4>)_mm256_round_pd((__m256d)a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
#else
    const Pack<2> lo = trunc(Pack<2>{a[0], a[1]}), hi = trunc(Pack<2>{a[2], a[3]});
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#endif
}

// math::max_num(a, +0) lane by lane, in one compare and a select: a where
// a >= 0 (so -0 stays -0), else +0 (a NaN included).
inline Pack<2> max_num_zero(Pack<2> a) { return a >= Pack<2>{} ? a : Pack<2>{}; }
inline Pack<4> max_num_zero(Pack<4> a) { return a >= Pack<4>{} ? a : Pack<4>{}; }
inline double max_num_zero(double a) { return max_num_zero(Pack<2>{a, a})[0]; }

}  // namespace kelvox::kernels::lane_packs

#pragma GCC diagnostic pop
