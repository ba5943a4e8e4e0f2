// Fixed-width lane vectors: L doubles (or L unsigned 64-bit counters) that the
// lane kernels of the multi-asset and multi-option paths advance together.
//
// Every operation is a plain per-lane loop over a fixed-size array, which
// g++ -O3 unrolls and turns into packed SSE/AVX/AVX-512 instructions. Each
// lane computes exactly what the scalar operation computes for that lane:
// no reassociation, no contraction (the build uses -ffp-contract=off), and a
// fused multiply-add only where fma() is called. So a kernel written against
// LaneVector<W> gives, in every lane, the bits of the same kernel on double.
//
// Generic kernels may be written once for double and for LaneVector<W>: the
// free functions below (fma, sqrt, abs, min_num, max_num, select, ...) have
// scalar overloads with identical semantics in kelvox::math.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "json/json.hpp"

namespace kelvox::math {

template <std::size_t L>
concept ValidLanes = (L == 1 || L == 2 || L == 4 || L == 8 || L == 16);

// Alignment of one lane vector: its size, at most a cache line.
template <std::size_t L>
inline constexpr std::size_t lane_align = (L * 8 < 64 ? L * 8 : 64);

#define KELVOX_LANES _Pragma("GCC unroll 16") for (std::size_t i = 0; i < L; ++i)

// ---------------------------------------------------------------------------
// Scalar forms. These are the reference semantics of the lane operations.

// IEEE 754 maxNum / minNum: when exactly one operand is NaN the other one is
// the result; both NaN gives NaN. On ties (including +0 and -0) the first
// operand is returned.
constexpr double max_num(double a, double b) { return ((b > a) | (a != a)) ? b : a; }
constexpr double min_num(double a, double b) { return ((b < a) | (a != a)) ? b : a; }
inline double fma(double a, double b, double c) { return std::fma(a, b, c); }
inline double sqrt(double a) { return std::sqrt(a); }
inline double abs(double a) { return std::fabs(a); }
inline double floor(double a) { return std::floor(a); }
inline double ceil(double a) { return std::ceil(a); }
inline double trunc(double a) { return std::trunc(a); }
constexpr bool is_nan(double a) { return a != a; }
constexpr double select(bool m, double a, double b) { return m ? a : b; }
constexpr std::uint64_t select(bool m, std::uint64_t a, std::uint64_t b) { return m ? a : b; }

// ---------------------------------------------------------------------------
// Storage: GCC vector extensions. Arithmetic, comparisons and blends on them
// are lane-wise by definition and compile to packed instructions of the
// target's width (two or four registers for widths above it).

namespace detail {
template <std::size_t L>
struct LaneStorage {
    typedef double F __attribute__((vector_size(L * 8), aligned(lane_align<L>), may_alias));
    typedef std::int64_t I __attribute__((vector_size(L * 8), aligned(lane_align<L>), may_alias));
    typedef std::uint64_t U __attribute__((vector_size(L * 8), aligned(lane_align<L>), may_alias));
};
}  // namespace detail

// ---------------------------------------------------------------------------
// LaneMask<L>: the result of a lane comparison. Each lane is all ones (true)
// or all zeros (false), the form that packed blends consume.

template <std::size_t L>
    requires ValidLanes<L>
struct alignas(lane_align<L>) LaneMask {
    using Raw = typename detail::LaneStorage<L>::I;
    Raw m;

    static constexpr std::size_t lanes = L;

    LaneMask() : m{} {}
    explicit LaneMask(const Raw& raw) : m(raw) {}
    explicit LaneMask(bool b) : m{} { m = m + (b ? std::int64_t{-1} : std::int64_t{0}); }
    template <class... B>
        requires(sizeof...(B) == L && L > 1 && (std::is_same_v<B, bool> && ...))
    LaneMask(B... bs) : m{(bs ? std::int64_t{-1} : std::int64_t{0})...} {}

    bool operator[](std::size_t i) const { return m[i] != 0; }
    void set(std::size_t i, bool b) { m[i] = b ? -1 : 0; }

    friend LaneMask operator&(const LaneMask& a, const LaneMask& b) { return LaneMask(a.m & b.m); }
    friend LaneMask operator|(const LaneMask& a, const LaneMask& b) { return LaneMask(a.m | b.m); }
    friend LaneMask operator^(const LaneMask& a, const LaneMask& b) { return LaneMask(a.m ^ b.m); }
    friend LaneMask operator!(const LaneMask& a) { return LaneMask(~a.m); }
    friend LaneMask operator~(const LaneMask& a) { return LaneMask(~a.m); }
    LaneMask& operator&=(const LaneMask& o) { m &= o.m; return *this; }
    LaneMask& operator|=(const LaneMask& o) { m |= o.m; return *this; }

    // Bit i set when lane i is true.
    std::uint32_t bits() const {
        std::uint32_t r = 0;
        KELVOX_LANES r |= static_cast<std::uint32_t>(m[i] & 1) << i;
        return r;
    }
    bool any() const {
        std::int64_t acc = 0;
        KELVOX_LANES acc |= m[i];
        return acc != 0;
    }
    bool all() const {
        std::int64_t acc = -1;
        KELVOX_LANES acc &= m[i];
        return acc != 0;
    }
    bool none() const { return !any(); }
};

template <std::size_t L>
bool any(const LaneMask<L>& m) { return m.any(); }
template <std::size_t L>
bool all(const LaneMask<L>& m) { return m.all(); }
template <std::size_t L>
bool none(const LaneMask<L>& m) { return m.none(); }
constexpr bool any(bool b) { return b; }
constexpr bool all(bool b) { return b; }
constexpr bool none(bool b) { return !b; }

// ---------------------------------------------------------------------------
// LaneVector<L>: L doubles.

template <std::size_t L>
    requires ValidLanes<L>
struct alignas(lane_align<L>) LaneVector {
    using Raw = typename detail::LaneStorage<L>::F;
    Raw v;

    static constexpr std::size_t lanes = L;
    using Mask = LaneMask<L>;

    // Zero in every lane.
    LaneVector() : v{} {}
    // Broadcast: x in every lane. Implicit, so that kernels can mix lane
    // vectors with scalar constants (a * 0.5, 1.0 - a).
    LaneVector(double x) : v{} {  // NOLINT(google-explicit-constructor)
        KELVOX_LANES v[i] = x;
    }
    explicit LaneVector(const Raw& raw) : v(raw) {}
    // One value per lane, lane 0 first: LaneVector<4>{1.0, 2.0, 3.0, 4.0}.
    template <class... T>
        requires(sizeof...(T) == L && L > 1 && (std::is_arithmetic_v<T> && ...))
    LaneVector(T... xs) : v{static_cast<double>(xs)...} {}
    explicit LaneVector(const std::array<double, L>& a) { std::memcpy(&v, a.data(), sizeof(v)); }

    // L consecutive doubles from p (no alignment needed).
    static LaneVector load(const double* p) {
        LaneVector r;
        std::memcpy(&r.v, p, sizeof(r.v));
        return r;
    }
    // L consecutive doubles to p (no alignment needed).
    void store(double* p) const { std::memcpy(p, &v, sizeof(v)); }
    // Lane i from p[idx[i]].
    template <class Index>
    static LaneVector gather(const double* p, const Index& idx) {
        LaneVector r;
        KELVOX_LANES r.v[i] = p[idx[i]];
        return r;
    }
    std::array<double, L> to_array() const {
        std::array<double, L> a;
        std::memcpy(a.data(), &v, sizeof(v));
        return a;
    }

    double& operator[](std::size_t i) & { return v[i]; }
    const double& operator[](std::size_t i) const& { return v[i]; }
    // By value on temporaries, so that (a + b)[i] never dangles.
    double operator[](std::size_t i) const&& { return v[i]; }

    // Lane-wise arithmetic: one IEEE operation per lane.
    friend LaneVector operator+(const LaneVector& a, const LaneVector& b) { return LaneVector(a.v + b.v); }
    friend LaneVector operator-(const LaneVector& a, const LaneVector& b) { return LaneVector(a.v - b.v); }
    friend LaneVector operator*(const LaneVector& a, const LaneVector& b) { return LaneVector(a.v * b.v); }
    friend LaneVector operator/(const LaneVector& a, const LaneVector& b) { return LaneVector(a.v / b.v); }
    friend LaneVector operator-(const LaneVector& a) { return LaneVector(-a.v); }
    friend LaneVector operator+(const LaneVector& a) { return a; }
    LaneVector& operator+=(const LaneVector& o) { v = v + o.v; return *this; }
    LaneVector& operator-=(const LaneVector& o) { v = v - o.v; return *this; }
    LaneVector& operator*=(const LaneVector& o) { v = v * o.v; return *this; }
    LaneVector& operator/=(const LaneVector& o) { v = v / o.v; return *this; }

    // Ordered IEEE comparisons (false when either lane is NaN), except !=,
    // which is true when either lane is NaN, as for double.
    friend Mask operator==(const LaneVector& a, const LaneVector& b) { return Mask(a.v == b.v); }
    friend Mask operator!=(const LaneVector& a, const LaneVector& b) { return Mask(a.v != b.v); }
    friend Mask operator<(const LaneVector& a, const LaneVector& b) { return Mask(a.v < b.v); }
    friend Mask operator<=(const LaneVector& a, const LaneVector& b) { return Mask(a.v <= b.v); }
    friend Mask operator>(const LaneVector& a, const LaneVector& b) { return Mask(a.v > b.v); }
    friend Mask operator>=(const LaneVector& a, const LaneVector& b) { return Mask(a.v >= b.v); }
};

// Per-lane functions (found by argument-dependent lookup as well).
template <std::size_t L>
LaneVector<L> fma(const LaneVector<L>& a, const LaneVector<L>& b, const LaneVector<L>& c) {
    // The packed instruction where the target has one (the per-lane loop is
    // not always vectorised); one rounding per lane either way.
#if defined(__FMA__)
    if constexpr (L == 2) return LaneVector<L>(__builtin_ia32_vfmaddpd(a.v, b.v, c.v));
    if constexpr (L == 4) return LaneVector<L>(__builtin_ia32_vfmaddpd256(a.v, b.v, c.v));
#endif
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = std::fma(a.v[i], b.v[i], c.v[i]);
    return r;
}
template <std::size_t L>
LaneVector<L> sqrt(const LaneVector<L>& a) {
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = std::sqrt(a.v[i]);
    return r;
}
template <std::size_t L>
LaneVector<L> abs(const LaneVector<L>& a) {
    using U = typename detail::LaneStorage<L>::U;
    U bits;
    std::memcpy(&bits, &a.v, sizeof(bits));
    bits &= ~(std::uint64_t{1} << 63);  // clear the sign: fabs, NaN payload kept
    LaneVector<L> r;
    std::memcpy(&r.v, &bits, sizeof(bits));
    return r;
}
template <std::size_t L>
LaneVector<L> floor(const LaneVector<L>& a) {
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = std::floor(a.v[i]);
    return r;
}
template <std::size_t L>
LaneVector<L> ceil(const LaneVector<L>& a) {
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = std::ceil(a.v[i]);
    return r;
}
template <std::size_t L>
LaneVector<L> trunc(const LaneVector<L>& a) {
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = std::trunc(a.v[i]);
    return r;
}
// maxNum / minNum per lane, exactly as the scalar max_num / min_num.
template <std::size_t L>
LaneVector<L> max_num(const LaneVector<L>& a, const LaneVector<L>& b) {
    return LaneVector<L>(((b.v > a.v) | (a.v != a.v)) ? b.v : a.v);
}
template <std::size_t L>
LaneVector<L> min_num(const LaneVector<L>& a, const LaneVector<L>& b) {
    return LaneVector<L>(((b.v < a.v) | (a.v != a.v)) ? b.v : a.v);
}
// max / min are maxNum / minNum (the NaN-ignoring forms).
template <std::size_t L>
LaneVector<L> max(const LaneVector<L>& a, const LaneVector<L>& b) { return max_num(a, b); }
template <std::size_t L>
LaneVector<L> min(const LaneVector<L>& a, const LaneVector<L>& b) { return min_num(a, b); }
constexpr double max(double a, double b) { return max_num(a, b); }
constexpr double min(double a, double b) { return min_num(a, b); }

template <std::size_t L>
LaneMask<L> is_nan(const LaneVector<L>& a) { return LaneMask<L>(a.v != a.v); }
// Lane i of the result is a[i] where m[i] is true, else b[i].
template <std::size_t L>
LaneVector<L> select(const LaneMask<L>& m, const LaneVector<L>& a, const LaneVector<L>& b) {
    return LaneVector<L>(m.m ? a.v : b.v);
}
template <std::size_t L>
LaneMask<L> select(const LaneMask<L>& m, const LaneMask<L>& a, const LaneMask<L>& b) {
    return LaneMask<L>((m.m & a.m) | (~m.m & b.m));
}

// Lane-exact bit equality (NaN equals NaN of the same payload, +0 differs
// from -0): for tests and change detection, not arithmetic.
template <std::size_t L>
bool same_bits(const LaneVector<L>& a, const LaneVector<L>& b) {
    return std::memcmp(&a.v, &b.v, sizeof(a.v)) == 0;
}

// ---------------------------------------------------------------------------
// LaneU64<L>: L unsigned 64-bit counters (ages, indices, periods). Arithmetic
// wraps modulo 2^64 as for std::uint64_t.

template <std::size_t L>
    requires ValidLanes<L>
struct alignas(lane_align<L>) LaneU64 {
    using Raw = typename detail::LaneStorage<L>::U;
    Raw v;

    static constexpr std::size_t lanes = L;
    using Mask = LaneMask<L>;

    LaneU64() : v{} {}
    LaneU64(std::uint64_t x) : v{} { v = v + x; }  // NOLINT(google-explicit-constructor)
    explicit LaneU64(const Raw& raw) : v(raw) {}
    template <class... T>
        requires(sizeof...(T) == L && L > 1 && (std::is_integral_v<T> && ...))
    LaneU64(T... xs) : v{static_cast<std::uint64_t>(xs)...} {}
    explicit LaneU64(const std::array<std::uint64_t, L>& a) { std::memcpy(&v, a.data(), sizeof(v)); }

    static LaneU64 load(const std::uint64_t* p) {
        LaneU64 r;
        std::memcpy(&r.v, p, sizeof(r.v));
        return r;
    }
    void store(std::uint64_t* p) const { std::memcpy(p, &v, sizeof(v)); }
    std::array<std::uint64_t, L> to_array() const {
        std::array<std::uint64_t, L> a;
        std::memcpy(a.data(), &v, sizeof(v));
        return a;
    }

    std::uint64_t& operator[](std::size_t i) & { return v[i]; }
    const std::uint64_t& operator[](std::size_t i) const& { return v[i]; }
    std::uint64_t operator[](std::size_t i) const&& { return v[i]; }

    friend LaneU64 operator+(const LaneU64& a, const LaneU64& b) { return LaneU64(a.v + b.v); }
    friend LaneU64 operator-(const LaneU64& a, const LaneU64& b) { return LaneU64(a.v - b.v); }
    friend LaneU64 operator*(const LaneU64& a, const LaneU64& b) { return LaneU64(a.v * b.v); }
    friend LaneU64 operator&(const LaneU64& a, const LaneU64& b) { return LaneU64(a.v & b.v); }
    friend LaneU64 operator|(const LaneU64& a, const LaneU64& b) { return LaneU64(a.v | b.v); }
    LaneU64& operator+=(const LaneU64& o) { v = v + o.v; return *this; }
    LaneU64& operator-=(const LaneU64& o) { v = v - o.v; return *this; }

    friend Mask operator==(const LaneU64& a, const LaneU64& b) { return Mask(a.v == b.v); }
    friend Mask operator!=(const LaneU64& a, const LaneU64& b) { return Mask(a.v != b.v); }
    friend Mask operator<(const LaneU64& a, const LaneU64& b) { return Mask(a.v < b.v); }
    friend Mask operator<=(const LaneU64& a, const LaneU64& b) { return Mask(a.v <= b.v); }
    friend Mask operator>(const LaneU64& a, const LaneU64& b) { return Mask(a.v > b.v); }
    friend Mask operator>=(const LaneU64& a, const LaneU64& b) { return Mask(a.v >= b.v); }
};

template <std::size_t L>
LaneU64<L> select(const LaneMask<L>& m, const LaneU64<L>& a, const LaneU64<L>& b) {
    return LaneU64<L>(m.m ? a.v : b.v);
}
template <std::size_t L>
LaneU64<L> min(const LaneU64<L>& a, const LaneU64<L>& b) { return LaneU64<L>(b.v < a.v ? b.v : a.v); }
template <std::size_t L>
LaneU64<L> max(const LaneU64<L>& a, const LaneU64<L>& b) { return LaneU64<L>(b.v > a.v ? b.v : a.v); }
// Each lane converted to the nearest double (exact below 2^53).
template <std::size_t L>
LaneVector<L> to_double(const LaneU64<L>& a) {
    LaneVector<L> r;
    KELVOX_LANES r.v[i] = static_cast<double>(a.v[i]);
    return r;
}
constexpr double to_double(std::uint64_t a) { return static_cast<double>(a); }

// ---------------------------------------------------------------------------
// Width-generic kernels: Lanes<1> is a plain double, Lanes<W> a LaneVector<W>,
// and lane(x, j) reaches lane j of either, so one kernel template serves the
// one-lane batches on plain doubles and the wider ones on lane vectors.

template <std::size_t W>
    requires ValidLanes<W>
using Lanes = std::conditional_t<W == 1, double, LaneVector<W>>;
template <std::size_t W>
    requires ValidLanes<W>
using LanesU64 = std::conditional_t<W == 1, std::uint64_t, LaneU64<W>>;

constexpr double& lane(double& x, std::size_t) { return x; }
constexpr double lane(const double& x, std::size_t) { return x; }
constexpr std::uint64_t& lane(std::uint64_t& x, std::size_t) { return x; }
constexpr std::uint64_t lane(const std::uint64_t& x, std::size_t) { return x; }
template <std::size_t L>
double& lane(LaneVector<L>& x, std::size_t i) { return x[i]; }
template <std::size_t L>
double lane(const LaneVector<L>& x, std::size_t i) { return x[i]; }
template <std::size_t L>
std::uint64_t& lane(LaneU64<L>& x, std::size_t i) { return x[i]; }
template <std::size_t L>
std::uint64_t lane(const LaneU64<L>& x, std::size_t i) { return x[i]; }

#undef KELVOX_LANES

}  // namespace kelvox::math

namespace kelvox::json {

// A lane vector in a saved state is the array of its lane values, lane 0
// first; reading needs exactly L numbers. Kept here, with the type, for the
// states that still hold one.
template <std::size_t L>
struct Codec<math::LaneVector<L>> {
    static void write(std::string& out, const math::LaneVector<L>& v) { json::write(out, v.to_array()); }
    static void read(Reader& r, math::LaneVector<L>& v) {
        std::array<double, L> lanes{};
        const std::string expected = "an array of length " + std::to_string(L);
        read_seq(r, expected, [&](bool& first) {
            for (std::size_t i = 0; i < L; ++i) {
                if (!r.next_element(first)) invalid_length(i, expected);
                lanes[i] = r.read_f64();
            }
        });
        v = math::LaneVector<L>(lanes);
    }
};

}  // namespace kelvox::json
