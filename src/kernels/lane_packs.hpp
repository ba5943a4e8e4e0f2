// Lane packs: the bridge between lanes whose series live in their own arrays
// and packed vectors that hold one step of several lanes.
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
// does the single-series operations in the same order. `lane_chains.hpp`
// drives such kernels.
#pragma once
#include <cmath>
#include <cstddef>
#include <type_traits>

#if defined(__FMA__) || defined(__AVX__)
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

template <std::size_t V>
concept PackWidth = (V == 1 || V == 2 || V == 4);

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

}  // namespace kelvox::kernels::lane_packs

#pragma GCC diagnostic pop
