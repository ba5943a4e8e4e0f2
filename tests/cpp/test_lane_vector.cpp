/*
 * Checks that LaneVector, LaneMask and LaneU64 give in each lane exactly the scalar result, for
 * widths 1, 2, 4, 8 and 16. samples() supplies fixed special operands plus 200 pseudo-random ones,
 * and pick() spreads them across lanes with different offsets and strides, so the operands of one
 * check are unrelated. check_exact_lanes compares each operator and function lane by lane, and
 * check_kernel does the same for a several-step generic kernel. The remaining tests pin the NaN
 * and signed-zero rules of max_num and min_num, the bit layout of masks, load, store and gather
 * with alignment, and wrapping unsigned counters.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"
#include "math/lane_vector.hpp"

using namespace kelvox;
using math::LaneMask;
using math::LaneU64;
using math::LaneVector;

namespace {

// Bitwise equality, except that any two NaNs match: x86 picks the sign and
// payload of a NaN result from operand order, which the compiler may swap for
// commutative operations, in scalar code as in lane code.
bool same_value(double a, double b) { return (std::isnan(a) && std::isnan(b)) || check::same_bits(a, b); }
// Used wherever a result may be NaN; the integer and mask checks use CHECK_EQ instead.
#define CHECK_SAME(a, b) CHECK(same_value((a), (b)))

// inf and qnan also serve as lane values in the mask, max/min and abs tests below.
constexpr double inf = std::numeric_limits<double>::infinity();
const double qnan = std::numeric_limits<double>::quiet_NaN();

// Operands that exercise rounding, signed zeros, subnormals, infinities, NaN.
std::vector<double> samples() {
    // Includes both zeros, the smallest subnormal of each sign, the smallest normal, ±1e308 (whose
    // sums and products overflow) and NaN of both signs.
    std::vector<double> s = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3.0, -2.5, 1e308, -1e308, 4.9e-324,
                             -4.9e-324, 2.2250738585072014e-308, inf, -inf, qnan, -qnan, 3.0,
                             1e-300, 7.25, 123456789.123456789, -0.3, 2.0, 0.7, 1e16};
    // An xorshift generator with a fixed nonzero seed, so the sample set is the same on every run.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Keeping the top 53 bits and dividing by 2^53 gives a value in [0, 1). The low bit of x
        // then picks the sign, and x % 40 - 20 picks an exponent from -20 to 19.
        double d = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
        s.push_back((x & 1 ? -1.0 : 1.0) * d * std::ldexp(1.0, static_cast<int>(x % 40) - 20));
    }
    return s;
}

// Lane i of operand k is samples[(base + i * stride_k + k) % n].
template <std::size_t L>
LaneVector<L> pick(const std::vector<double>& s, std::size_t base, std::size_t stride) {
    // Indices wrap modulo the sample count, so any base and stride are in range, and wide vectors
    // reuse samples.
    LaneVector<L> r;
    for (std::size_t i = 0; i < L; ++i) r[i] = s[(base + i * stride) % s.size()];
    return r;
}

template <std::size_t L>
void check_exact_lanes() {
    const auto s = samples();
    const std::size_t n = s.size();
    // Each base is used once, so every sample lands in lane 0 of a at some point.
    for (std::size_t base = 0; base < n; ++base) {
        const auto a = pick<L>(s, base, 1);
        // Different offsets and strides (1, 5 and 13) keep b and c from moving in step with a.
        const auto b = pick<L>(s, base * 7 + 3, 5);
        const auto c = pick<L>(s, base * 3 + 11, 13);
        const auto sum = a + b, dif = a - b, pro = a * b, quo = a / b, neg = -a;
        const auto f = math::fma(a, b, c);
        // The unqualified call checks that the lane overload is found without a using-declaration.
        const auto f_adl = fma(a, b, c);  // argument-dependent lookup finds the lane form
        const auto sq = math::sqrt(a), ab = math::abs(a);
        const auto mx = math::max(a, b), mn = math::min(a, b);
        const auto fl = math::floor(a), ce = math::ceil(a), tr = math::trunc(a);
        const auto lt = a < b, le = a <= b, gt = a > b, ge = a >= b, eq = a == b, ne = a != b;
        const auto nan = math::is_nan(a);
        const auto sel = math::select(lt, a, b);
        // The compound assignments must match the plain binary operators lane by lane.
        auto acc = a;
        acc += b;
        auto acc2 = a;
        acc2 *= c;
        for (std::size_t i = 0; i < L; ++i) {
            const double x = a[i], y = b[i], z = c[i];
            CHECK_SAME(sum[i], x + y);
            CHECK_SAME(dif[i], x - y);
            CHECK_SAME(pro[i], x * y);
            CHECK_SAME(quo[i], x / y);
            CHECK_SAME(neg[i], -x);
            CHECK_SAME(f[i], std::fma(x, y, z));
            CHECK_SAME(f_adl[i], std::fma(x, y, z));
            CHECK_SAME(sq[i], std::sqrt(x));
            CHECK_SAME(ab[i], std::fabs(x));
            // The lane max and min are held to the scalar NaN-ignoring max_num and min_num, not to
            // std::fmax or std::fmin.
            CHECK_SAME(mx[i], math::max_num(x, y));
            CHECK_SAME(mn[i], math::min_num(x, y));
            CHECK_SAME(fl[i], std::floor(x));
            CHECK_SAME(ce[i], std::ceil(x));
            CHECK_SAME(tr[i], std::trunc(x));
            CHECK_EQ(lt[i], x < y);
            CHECK_EQ(le[i], x <= y);
            CHECK_EQ(gt[i], x > y);
            CHECK_EQ(ge[i], x >= y);
            CHECK_EQ(eq[i], x == y);
            CHECK_EQ(ne[i], x != y);
            CHECK_EQ(nan[i], std::isnan(x));
            CHECK_SAME(sel[i], x < y ? x : y);
            CHECK_SAME(acc[i], x + y);
            CHECK_SAME(acc2[i], x * z);
            // Scalar overloads share the semantics.
            CHECK_SAME(math::fma(x, y, z), std::fma(x, y, z));
            CHECK_SAME(math::select(x < y, x, y), x < y ? x : y);
        }
        // Mixed with scalar constants through the broadcast.
        const auto half = a * 0.5, one_minus = 1.0 - a;
        // Broadcast scalars are checked on both sides of an operator: a * 0.5 and 1.0 - a.
        for (std::size_t i = 0; i < L; ++i) {
            CHECK_SAME(half[i], a[i] * 0.5);
            CHECK_SAME(one_minus[i], 1.0 - a[i]);
        }
    }
}

// A lane kernel of several steps, written once generically, gives in every
// lane the bits of the scalar kernel (the contract the drivers rely on).
template <class T>
T kernel(T x, T y) {
    using math::fma;
    using math::sqrt;
    // Five rounds mix fma, broadcast multiply and add, division, max_num, sqrt and abs. Any lane
    // that reorders or fuses a step differently from the double instantiation would show a bit
    // difference.
    T e = x;
    for (int k = 0; k < 5; ++k) {
        e = fma(e, T(0.75), y * 0.25);
        e = math::max_num(e - y, x / (y + 3.0)) + sqrt(math::abs(e));
    }
    return e;
}

template <std::size_t L>
void check_kernel() {
    const auto s = samples();
    for (std::size_t base = 0; base < s.size(); ++base) {
        const auto a = pick<L>(s, base, 3), b = pick<L>(s, base + 5, 7);
        const auto r = kernel(a, b);
        for (std::size_t i = 0; i < L; ++i) {
            // The same template instantiated with T = double gives the reference for lane i.
            const double expect = kernel(a[i], b[i]);
            // check::fail is called directly so that a failure names the lane and shows both
            // values.
            if (!same_value(r[i], expect)) check::fail(__FILE__, __LINE__, "lane " + std::to_string(i) + ": " + check::show(r[i]) + " vs " + check::show(expect));
        }
    }
}

}  // namespace

TEST(lane_vector_ops_equal_scalar_ops_bit_for_bit) {
    check_exact_lanes<1>();
    check_exact_lanes<2>();
    check_exact_lanes<4>();
    check_exact_lanes<8>();
    check_exact_lanes<16>();
}

TEST(lane_vector_generic_kernel_equals_scalar_kernel) {
    check_kernel<1>();
    check_kernel<2>();
    check_kernel<4>();
    check_kernel<8>();
    check_kernel<16>();
}

TEST(lane_vector_max_min_nan_rules) {
    // One NaN operand: the other operand is the result, on either side.
    CHECK_SAME(math::max_num(qnan, 2.0), 2.0);
    // The NaN may stand on either side; the number is returned in both orders.
    CHECK_SAME(math::max_num(2.0, qnan), 2.0);
    CHECK_SAME(math::min_num(qnan, -2.0), -2.0);
    CHECK_SAME(math::min_num(-2.0, qnan), -2.0);
    CHECK(std::isnan(math::max_num(qnan, qnan)));
    CHECK(std::isnan(math::min_num(qnan, qnan)));
    CHECK_SAME(math::max_num(-inf, qnan), -inf);
    CHECK_SAME(math::min_num(qnan, inf), inf);
    // Ties return the first operand (+0 / -0 included).
    CHECK_SAME(math::max_num(0.0, -0.0), 0.0);
    CHECK_SAME(math::max_num(-0.0, 0.0), -0.0);
    CHECK_SAME(math::min_num(-0.0, 0.0), -0.0);

    // Lane by lane the vector forms follow the same rules: lanes 0 and 1 have one NaN and give the
    // number, lane 2 has two NaNs and stays NaN, and lane 3 is ordinary.
    const LaneVector<4> a{qnan, 1.0, qnan, 5.0};
    const LaneVector<4> b{3.0, qnan, qnan, 4.0};
    const auto mx = math::max(a, b), mn = math::min(a, b);
    CHECK_SAME(mx[0], 3.0);
    CHECK_SAME(mx[1], 1.0);
    CHECK(std::isnan(mx[2]));
    CHECK_SAME(mx[3], 5.0);
    CHECK_SAME(mn[0], 3.0);
    CHECK_SAME(mn[1], 1.0);
    CHECK(std::isnan(mn[2]));
    CHECK_SAME(mn[3], 4.0);

    // Folding with a NaN-ignoring max leaves the running extreme unchanged.
    LaneVector<8> hh(-inf);
    // hh starts at -inf in every lane; the 1.0 and 7.0 raise it, the NaNs are ignored, and the 3.0
    // is smaller, so each lane ends at 7.0.
    for (double x : {1.0, qnan, 7.0, qnan, 3.0}) hh = math::max_num(hh, LaneVector<8>(x));
    for (std::size_t i = 0; i < 8; ++i) CHECK_SAME(hh[i], 7.0);
}

TEST(lane_vector_select_and_masks) {
    const LaneVector<8> a{0, 1, 2, 3, 4, 5, 6, 7};
    const LaneVector<8> b(-1.0);
    const auto m = a > LaneVector<8>(3.5);
    // Lane i sets bit i: a > 3.5 holds in lanes 4 to 7, giving 0xF0.
    CHECK_EQ(m.bits(), 0xF0u);
    CHECK(m.any());
    CHECK(!m.all());
    const auto r = math::select(m, a, b);
    for (std::size_t i = 0; i < 8; ++i) CHECK_SAME(r[i], i > 3 ? a[i] : -1.0);
    CHECK_EQ((!m).bits(), 0x0Fu);
    // a < 6 holds in lanes 0 to 5, so the intersection with m is lanes 4 and 5, 0x30. The union
    // with a < 1 (lane 0 only) is 0xF1.
    CHECK_EQ((m & (a < LaneVector<8>(6.0))).bits(), 0x30u);
    CHECK_EQ((m | (a < LaneVector<8>(1.0))).bits(), 0xF1u);
    CHECK((a == a).all());
    CHECK((a != a).none());
    const LaneVector<2> n{qnan, 1.0};
    // NaN compares unequal to itself, so only lane 1 is equal (0x2) and only lane 0 differs (0x1).
    CHECK_EQ((n == n).bits(), 0x2u);
    CHECK_EQ((n != n).bits(), 0x1u);  // NaN differs from itself
    CHECK_EQ(math::is_nan(n).bits(), 0x1u);
    const LaneMask<4> explicit_mask{true, false, false, true};
    // true, false, false, true sets bits 0 and 3, which is 0x9.
    CHECK_EQ(explicit_mask.bits(), 0x9u);
    CHECK(LaneMask<16>(true).all());
    CHECK(LaneMask<16>(false).none());
    CHECK_EQ(LaneMask<16>(true).bits(), 0xFFFFu);
}

TEST(lane_vector_construct_load_store) {
    double buf[16];
    for (int i = 0; i < 16; ++i) buf[i] = i * 1.5;
    const auto v = LaneVector<16>::load(buf);
    for (std::size_t i = 0; i < 16; ++i) CHECK_SAME(v[i], i * 1.5);
    double out[17] = {};
    // out + 1 is offset by one double from the start of the array, so store must not need the
    // vector's alignment.
    v.store(out + 1);  // unaligned store
    for (std::size_t i = 0; i < 16; ++i) CHECK_SAME(out[i + 1], i * 1.5);
    const LaneVector<4> w{1.0, 2.0, 3.0, 4.0};
    CHECK_SAME(w[3], 4.0);
    const LaneVector<4> z;
    for (std::size_t i = 0; i < 4; ++i) CHECK_SAME(z[i], 0.0);
    const LaneVector<1> one(2.5);
    CHECK_SAME(one[0], 2.5);
    const std::size_t idx[4] = {3, 0, 15, 7};
    // gather takes g[k] = buf[idx[k]]; idx[2] = 15 gives 15 * 1.5 = 22.5.
    const auto g = LaneVector<4>::gather(buf, idx);
    CHECK_SAME(g[2], 15 * 1.5);
    CHECK(math::same_bits(LaneVector<4>(w.to_array()), w));
    // The vector's alignment is 32 for 4 lanes and 64 for 16, while 16 lanes fill 128 bytes with
    // no padding.
    static_assert(alignof(LaneVector<4>) == 32 && alignof(LaneVector<16>) == 64);
    static_assert(sizeof(LaneVector<16>) == 128);
}

TEST(lane_u64_counters) {
    const LaneU64<4> a{1u, 2u, 3u, 0u};
    const LaneU64<4> b(2u);
    const auto s = a + b, d = a - b;
    CHECK_EQ(s[0], 3u);
    CHECK_EQ(s[3], 2u);
    // 1 - 2 and 0 - 2 wrap modulo 2^64: d[0] is 2^64 - 1, and d[2] is 3 - 2 = 1.
    CHECK_EQ(d[0], ~std::uint64_t{0});  // wraps like std::uint64_t
    CHECK_EQ(d[2], 1u);
    // With a = {1, 2, 3, 0} and b = 2: < holds in lanes 0 and 3 (0x9), <= adds lane 1 (0xB), >
    // holds in lane 2 (0x4), >= in lanes 1 and 2 (0x6), == in lane 1 (0x2), != elsewhere (0xD).
    CHECK_EQ((a < b).bits(), 0x9u);
    CHECK_EQ((a <= b).bits(), 0xBu);
    CHECK_EQ((a > b).bits(), 0x4u);
    CHECK_EQ((a >= b).bits(), 0x6u);
    CHECK_EQ((a == b).bits(), 0x2u);
    CHECK_EQ((a != b).bits(), 0xDu);
    const auto sel = math::select(a < b, a, b);
    CHECK_EQ(sel[0], 1u);
    CHECK_EQ(sel[1], 2u);
    CHECK_EQ(sel[2], 2u);
    CHECK_EQ(sel[3], 0u);
    auto age = LaneU64<16>(0u);
    for (int k = 0; k < 5; ++k) age += 1u;
    CHECK((age == LaneU64<16>(5u)).all());
    const auto dbl = math::to_double(a);
    CHECK_SAME(dbl[2], 3.0);
    const LaneU64<2> big{~std::uint64_t{0}, 1u};
    // The largest value plus 1 wraps to 0. min and max compare as unsigned, so the largest value
    // loses to 5 in min, and 1 loses to 5 in max.
    CHECK_EQ((big + 1u)[0], 0u);
    CHECK_EQ(math::min(big, LaneU64<2>(5u))[0], 5u);
    CHECK_EQ(math::max(big, LaneU64<2>(5u))[1], 5u);
}

TEST(lane_vector_signed_zero_broadcast_and_ties) {
    const LaneVector<8> nz(-0.0);
    for (std::size_t i = 0; i < 8; ++i) CHECK_SAME(nz[i], -0.0);
    const LaneVector<2> a{0.0, -0.0}, b{-0.0, 0.0};
    // Ties keep the first operand lane by lane: lane 0 (+0, -0) gives +0 for both max and min, and
    // lane 1 (-0, +0) gives -0 for both.
    const auto mx = math::max_num(a, b), mn = math::min_num(a, b);
    CHECK_SAME(mx[0], 0.0);
    CHECK_SAME(mx[1], -0.0);
    CHECK_SAME(mn[0], 0.0);
    CHECK_SAME(mn[1], -0.0);
    // abs clears the sign bit, turning -0 into +0 and -inf into inf; the NaN lane only needs to
    // stay NaN.
    const auto ab = math::abs(LaneVector<4>{-0.0, -inf, -2.5, qnan});
    CHECK_SAME(ab[0], 0.0);
    CHECK_SAME(ab[1], inf);
    CHECK_SAME(ab[2], 2.5);
    CHECK(std::isnan(ab[3]));
}
