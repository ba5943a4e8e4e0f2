// Blocks of steps moved between series and lanes: V series' next V values
// loaded as V lane vectors (vector j holds step j of every series), and V lane
// vectors stored back as V values of each series. Kernels whose step carries a
// value from one step to the next (running sums, recursive averages) advance V
// series together in one vector per step, while every memory access stays a
// contiguous run of one series. Also the scratch rows and ring runs of the
// kernels that work through a batch in chunks.
//
// The lane operations here are exact IEEE operations per lane, as the scalar
// ones: a kernel gives in each lane the bits of its scalar form. Two-wide
// forms exist everywhere, four-wide ones where the target has 256-bit
// registers.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kelvox::kernels::blocks {

// Doubles per vector the kernels use: four with 256-bit registers, except on
// cores that split them into two 128-bit halves (there the wider shuffles
// cost more than they save, measured), else two.
#if defined(__AVX__) && !defined(__znver1__)
inline constexpr std::size_t native_width = 4;
#else
inline constexpr std::size_t native_width = 2;
#endif

template <std::size_t V>
struct Vec;

template <>
struct Vec<2> {
    typedef double T __attribute__((vector_size(16)));
};
#if defined(__AVX__)
template <>
struct Vec<4> {
    typedef double T __attribute__((vector_size(32)));
};
#endif

template <std::size_t V>
using V_t = typename Vec<V>::T;

template <std::size_t V>
inline V_t<V> load(const double* p) {
    V_t<V> r;
    std::memcpy(&r, p, sizeof(r));
    return r;
}
template <std::size_t V>
inline void store(double* p, const V_t<V>& v) {
    std::memcpy(p, &v, sizeof(v));
}
template <std::size_t V>
inline V_t<V> splat(double x) {
    V_t<V> r;
    for (std::size_t i = 0; i < V; ++i) r[i] = x;
    return r;
}

// a + b per lane, where a NaN in both gives a's: the operand order of the
// add instruction decides the NaN that comes out, and a compiler may swap the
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
inline V_t<2> add_first(const V_t<2>& a, const V_t<2>& b) {
#if defined(__AVX__)
    V_t<2> r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
#elif defined(__SSE2__)
    V_t<2> r = a;
    asm("addpd %1, %0" : "+x"(r) : "x"(b));
    return r;
#else
    return a + b;
#endif
}

// |a| per lane: the sign bit cleared, as fabs (NaN payloads kept).
inline V_t<2> abs(const V_t<2>& a) {
    typedef std::uint64_t U __attribute__((vector_size(16)));
    return (V_t<2>)((U)a & ~(std::uint64_t{1} << 63));
}

// fma per lane: one rounding.
inline V_t<2> fma(const V_t<2>& a, const V_t<2>& b, const V_t<2>& c) {
#if defined(__FMA__)
    return (V_t<2>)_mm_fmadd_pd((__m128d)a, (__m128d)b, (__m128d)c);
#else
    return V_t<2>{std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1])};
#endif
}

inline V_t<2> sqrt(const V_t<2>& a) {
#if defined(__SSE2__)
    return (V_t<2>)_mm_sqrt_pd((__m128d)a);
#else
    return V_t<2>{std::sqrt(a[0]), std::sqrt(a[1])};
#endif
}

// a > b ? a : b per lane: a NaN in a gives b. With b not NaN this is the
// scalar math::max_num(a, b) (on a tie both hold the same bits).
inline V_t<2> max_or_second(const V_t<2>& a, const V_t<2>& b) {
#if defined(__SSE2__)
    return (V_t<2>)_mm_max_pd((__m128d)a, (__m128d)b);
#else
    return V_t<2>{a[0] > b[0] ? a[0] : b[0], a[1] > b[1] ? a[1] : b[1]};
#endif
}

// out[j][k] = rows[k][t + j], j, k < V.
inline void load_block(const double* const* rows, std::size_t t, std::array<V_t<2>, 2>& out) {
    const V_t<2> a = load<2>(rows[0] + t), b = load<2>(rows[1] + t);
    out[0] = __builtin_shufflevector(a, b, 0, 2);
    out[1] = __builtin_shufflevector(a, b, 1, 3);
}

// out[j][k] = f(a[k][t + j], b[k][t + j]), j, k < V, for an f that works on
// each lane alone (f is applied to the rows before the transpose, called
// with whole vectors): one transpose instead of two for a value of two
// inputs.
template <class F>
inline void load_block_with(const double* const* a, const double* const* b, std::size_t t,
                            std::array<V_t<2>, 2>& out, const F& f) {
    const V_t<2> r0 = f(load<2>(a[0] + t), load<2>(b[0] + t)), r1 = f(load<2>(a[1] + t), load<2>(b[1] + t));
    out[0] = __builtin_shufflevector(r0, r1, 0, 2);
    out[1] = __builtin_shufflevector(r0, r1, 1, 3);
}

// rows[k][t + j] = in[j][k], j, k < V.
inline void store_block(double* const* rows, std::size_t t, const std::array<V_t<2>, 2>& in) {
    store<2>(rows[0] + t, __builtin_shufflevector(in[0], in[1], 0, 2));
    store<2>(rows[1] + t, __builtin_shufflevector(in[0], in[1], 1, 3));
}

#if defined(__AVX__)
inline V_t<4> add_first(const V_t<4>& a, const V_t<4>& b) {
    V_t<4> r;
    asm("vaddpd %2, %1, %0" : "=x"(r) : "x"(a), "x"(b));
    return r;
}
inline V_t<4> abs(const V_t<4>& a) {
    typedef std::uint64_t U __attribute__((vector_size(32)));
    return (V_t<4>)((U)a & ~(std::uint64_t{1} << 63));
}
inline V_t<4> fma(const V_t<4>& a, const V_t<4>& b, const V_t<4>& c) {
#if defined(__FMA__)
    return (V_t<4>)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c);
#else
    return V_t<4>{std::fma(a[0], b[0], c[0]), std::fma(a[1], b[1], c[1]), std::fma(a[2], b[2], c[2]),
                  std::fma(a[3], b[3], c[3])};
#endif
}
inline V_t<4> sqrt(const V_t<4>& a) { return (V_t<4>)_mm256_sqrt_pd((__m256d)a); }
inline V_t<4> max_or_second(const V_t<4>& a, const V_t<4>& b) {
    return (V_t<4>)_mm256_max_pd((__m256d)a, (__m256d)b);
}

inline void load_block(const double* const* rows, std::size_t t, std::array<V_t<4>, 4>& out) {
    // Halves of rows 0 and 2 (and of rows 1 and 3) side by side, then one
    // in-half unpack per output.
    const V_t<4> a = __builtin_shufflevector(load<2>(rows[0] + t), load<2>(rows[2] + t), 0, 1, 2, 3);
    const V_t<4> b = __builtin_shufflevector(load<2>(rows[1] + t), load<2>(rows[3] + t), 0, 1, 2, 3);
    const V_t<4> c = __builtin_shufflevector(load<2>(rows[0] + t + 2), load<2>(rows[2] + t + 2), 0, 1, 2, 3);
    const V_t<4> d = __builtin_shufflevector(load<2>(rows[1] + t + 2), load<2>(rows[3] + t + 2), 0, 1, 2, 3);
    out[0] = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    out[1] = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    out[2] = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    out[3] = __builtin_shufflevector(c, d, 1, 5, 3, 7);
}
template <class F>
inline void load_block_with(const double* const* a, const double* const* b, std::size_t t,
                            std::array<V_t<4>, 4>& out, const F& f) {
    // As load_block: halves of rows 0 and 2 (1 and 3) side by side, f on
    // those, then the in-half unpacks.
    auto halves = [&](std::size_t r, std::size_t s, std::size_t at) {
        return f(__builtin_shufflevector(load<2>(a[r] + at), load<2>(a[s] + at), 0, 1, 2, 3),
                 __builtin_shufflevector(load<2>(b[r] + at), load<2>(b[s] + at), 0, 1, 2, 3));
    };
    const V_t<4> p = halves(0, 2, t), q = halves(1, 3, t), c = halves(0, 2, t + 2), d = halves(1, 3, t + 2);
    out[0] = __builtin_shufflevector(p, q, 0, 4, 2, 6);
    out[1] = __builtin_shufflevector(p, q, 1, 5, 3, 7);
    out[2] = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    out[3] = __builtin_shufflevector(c, d, 1, 5, 3, 7);
}
inline void store_block(double* const* rows, std::size_t t, const std::array<V_t<4>, 4>& in) {
    const V_t<4> u0 = __builtin_shufflevector(in[0], in[1], 0, 4, 2, 6);  // rows 0 | 2, steps 0-1
    const V_t<4> u1 = __builtin_shufflevector(in[0], in[1], 1, 5, 3, 7);  // rows 1 | 3, steps 0-1
    const V_t<4> u2 = __builtin_shufflevector(in[2], in[3], 0, 4, 2, 6);  // rows 0 | 2, steps 2-3
    const V_t<4> u3 = __builtin_shufflevector(in[2], in[3], 1, 5, 3, 7);  // rows 1 | 3, steps 2-3
    store<2>(rows[0] + t, __builtin_shufflevector(u0, u0, 0, 1));
    store<2>(rows[2] + t, __builtin_shufflevector(u0, u0, 2, 3));
    store<2>(rows[1] + t, __builtin_shufflevector(u1, u1, 0, 1));
    store<2>(rows[3] + t, __builtin_shufflevector(u1, u1, 2, 3));
    store<2>(rows[0] + t + 2, __builtin_shufflevector(u2, u2, 0, 1));
    store<2>(rows[2] + t + 2, __builtin_shufflevector(u2, u2, 2, 3));
    store<2>(rows[1] + t + 2, __builtin_shufflevector(u3, u3, 0, 1));
    store<2>(rows[3] + t + 2, __builtin_shufflevector(u3, u3, 2, 3));
}
#endif

// Scratch rows of `len` doubles each, for the per-series passes of a chunk.
// Rows start on cache lines and one line apart modulo the page, so that the
// many rows a pass walks at once do not compete for the same cache sets
// (rows of a power-of-two size would all start at one page offset).
class Rows {
public:
    Rows(std::size_t count, std::size_t len) : stride_(round_up(len) + 8), store_(count * stride_ + 8) {
        const std::size_t mis = reinterpret_cast<std::uintptr_t>(store_.data()) % 64 / sizeof(double);
        base_ = store_.data() + (mis ? 8 - mis : 0);
    }
    double* operator[](std::size_t i) { return base_ + i * stride_; }

private:
    static std::size_t round_up(std::size_t len) { return (len + 7) / 8 * 8; }
    std::size_t stride_;
    std::vector<double> store_;
    double* base_ = nullptr;
};

// n doubles from src to dst; nothing at all (no pointer used) for none.
inline void copy(double* dst, const double* src, std::size_t n) {
    if (n != 0) std::memcpy(dst, src, n * sizeof(double));
}

// The values that n steps of a ring of `cap` slots (next write at `index`)
// replace, when step t pushes fresh[t]: step t replaces the value `cap` steps
// older, which is in the ring for the first min(n, cap) steps and is
// fresh[t - cap] after that. Three runs, in step order (some may be empty).
struct Leaving {
    std::array<const double*, 3> run;
    std::array<std::size_t, 3> len;
};
inline Leaving leaving(const double* ring, std::uint64_t cap, std::uint64_t index, const double* fresh,
                       std::size_t n) {
    const std::size_t head = n < cap ? n : static_cast<std::size_t>(cap);
    const std::size_t first = head < cap - index ? head : static_cast<std::size_t>(cap - index);
    return Leaving{{ring + index, ring, fresh}, {first, head - first, n - head}};
}

// The ring after n single pushes of fresh[0 .. n - 1]: only the last
// min(n, cap) values stay, in the slots the last steps wrote.
inline void push_all(double* ring, std::uint64_t cap, std::uint64_t& index, const double* fresh, std::size_t n) {
    const std::size_t head = n < cap ? n : static_cast<std::size_t>(cap);
    const std::uint64_t start = (index + (n - head) % cap) % cap;
    const std::size_t first = head < cap - start ? head : static_cast<std::size_t>(cap - start);
    copy(ring + start, fresh + (n - head), first);
    copy(ring, fresh + (n - head) + first, head - first);
    index = (index + n % cap) % cap;
}

// Both at once: gone[t] receives the value step t replaces, and the ring
// ends as n single pushes leave it. Whole runs are copied, so a chunk costs a
// few copies whatever the period.
inline void ring_exchange(double* ring, std::uint64_t cap, std::uint64_t& index, const double* fresh, double* gone,
                          std::size_t n) {
    const Leaving lv = leaving(ring, cap, index, fresh, n);
    std::size_t at = 0;
    for (std::size_t r = 0; r < 3; ++r) {
        copy(gone + at, lv.run[r], lv.len[r]);
        at += lv.len[r];
    }
    push_all(ring, cap, index, fresh, n);
}

}  // namespace kelvox::kernels::blocks
