// The packs of the lane kernels and their chunk helpers: transposed loads and
// stores, the add that keeps its first operand's NaN, the lane maximum and
// abs; staggered scratch rows, and the ring stepped through a whole run of
// values at once against single pushes.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "core/internal_error.hpp"
#include "kernels/packs.hpp"
#include "kernels/step_rows.hpp"

// 4-wide packs run here on every target; where the target has no AVX they
// only cross inline calls of this file, so their calling convention does not
// matter.
#pragma GCC diagnostic ignored "-Wpsabi"

using namespace kelvox;
namespace lp = kelvox::kernels::lane_packs;

namespace packs_test {

double from_bits(std::uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

template <std::size_t V>
void check_transposes() {
    std::vector<std::vector<double>> rows(V, std::vector<double>(3 + V));
    std::array<const double*, V> in;
    for (std::size_t k = 0; k < V; ++k) {
        for (std::size_t t = 0; t < rows[k].size(); ++t) rows[k][t] = double(100 * k + t);
        in[k] = rows[k].data();
    }
    lp::Pack<V> block[V];
    lp::load_block(in.data(), 3, block);
    for (std::size_t j = 0; j < V; ++j)
        for (std::size_t k = 0; k < V; ++k) CHECK_BITS(lp::lane<V>(block[j], k), rows[k][3 + j]);
    std::vector<std::vector<double>> back(V, std::vector<double>(2 + V, -1.0));
    std::array<double*, V> out;
    for (std::size_t k = 0; k < V; ++k) out[k] = back[k].data();
    lp::store_block(out.data(), 2, block);
    for (std::size_t k = 0; k < V; ++k) {
        CHECK_BITS(back[k][0], -1.0);
        CHECK_BITS(back[k][1], -1.0);
        for (std::size_t j = 0; j < V; ++j) CHECK_BITS(back[k][2 + j], rows[k][3 + j]);
    }
}

// A function of two rows taken before the transpose lands where the
// transposed loads of both rows and the function per lane would put it.
template <std::size_t V>
void check_transpose_with() {
    std::vector<std::vector<double>> a(V, std::vector<double>(3 + V)), b = a;
    std::array<const double*, V> pa, pb;
    for (std::size_t k = 0; k < V; ++k) {
        for (std::size_t t = 0; t < a[k].size(); ++t) {
            a[k][t] = double(100 * k + t) + 0.5;
            b[k][t] = double(7 * t) - double(k);
        }
        pa[k] = a[k].data();
        pb[k] = b[k].data();
    }
    lp::Pack<V> block[V];
    lp::load_block_with(pa.data(), pb.data(), 3, block, [](const auto& x, const auto& y) { return x * x - y; });
    for (std::size_t j = 0; j < V; ++j)
        for (std::size_t k = 0; k < V; ++k) CHECK_BITS(lp::lane<V>(block[j], k), a[k][3 + j] * a[k][3 + j] - b[k][3 + j]);
}

}  // namespace packs_test

using namespace packs_test;

TEST(packs_transpose_both_ways) {
    check_transposes<1>();
    check_transposes<2>();
    check_transposes<4>();
}

TEST(packs_transpose_after_a_function_of_two_rows) {
    check_transpose_with<1>();
    check_transpose_with<2>();
    check_transpose_with<4>();
}

TEST(packs_add_keeps_the_first_nan) {
    const double pos = from_bits(0x7ff8000000000000ULL), neg = from_bits(0xfff8000000000000ULL);
    CHECK_BITS(lp::add_first(pos, neg), pos);
    CHECK_BITS(lp::add_first(neg, pos), neg);
    CHECK_BITS(lp::add_first(1.5, neg), neg);
    CHECK_BITS(lp::add_first(0.1, 0.2), 0.1 + 0.2);
    const lp::Pack<2> a{pos, 1.0}, b{neg, 2.0};
    const lp::Pack<2> r = lp::add_first(a, b), s = lp::add_first(b, a);
    CHECK_BITS(r[0], pos);
    CHECK_BITS(s[0], neg);
    CHECK_BITS(r[1], 3.0);
    CHECK_BITS(lp::add_first(lp::Pack<2>{-0.0, 1.0}, lp::Pack<2>{-0.0, -1.0})[0], -0.0);
    const lp::Pack<4> c{neg, pos, 1.0, -0.0}, d{pos, neg, -0.0, -0.0};
    const lp::Pack<4> t = lp::add_first(c, d);
    CHECK_BITS(t[0], neg);
    CHECK_BITS(t[1], pos);
    CHECK_BITS(t[2], 1.0);
    CHECK_BITS(t[3], -0.0);
}

TEST(packs_lane_maximum_and_abs) {
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    const lp::Pack<2> floor = lp::broadcast<2>(0.5);
    const lp::Pack<2> m = lp::max_or_second(lp::Pack<2>{qnan, 0.25}, floor), n = lp::max_or_second(lp::Pack<2>{2.0, 0.5}, floor);
    CHECK_BITS(m[0], 0.5);
    CHECK_BITS(m[1], 0.5);
    CHECK_BITS(n[0], 2.0);
    CHECK_BITS(n[1], 0.5);
    const lp::Pack<2> a = lp::abs(lp::Pack<2>{-0.0, from_bits(0xfff8000000000001ULL)});
    CHECK_BITS(a[0], 0.0);
    CHECK_BITS(a[1], from_bits(0x7ff8000000000001ULL));
    // Four lanes and a plain double agree lane by lane with the two-lane forms.
    const lp::Pack<4> w{qnan, 0.25, -3.0, 2.0};
    const lp::Pack<4> w_max = lp::max_or_second(w, lp::broadcast<4>(0.5)), w_abs = lp::abs(w),
                      w_sqrt = lp::sqrt(lp::abs(w));
    const double expect_max[] = {0.5, 0.5, 0.5, 2.0}, expect_abs[] = {qnan, 0.25, 3.0, 2.0};
    for (std::size_t k = 0; k < 4; ++k) {
        CHECK_BITS(w_max[k], expect_max[k]);
        CHECK_BITS(w_max[k], lp::max_or_second(w[k], 0.5));
        CHECK_BITS(w_abs[k], lp::abs(w[k]));
        CHECK_BITS(w_sqrt[k], lp::sqrt(expect_abs[k]));
        CHECK_BITS(lp::sqrt(expect_abs[k]), std::sqrt(expect_abs[k]));
    }
}

TEST(step_rows_rows_start_on_lines_at_staggered_offsets) {
    lp::Rows rows(6, 512);
    for (std::size_t i = 0; i < 6; ++i) {
        CHECK_EQ(reinterpret_cast<std::uintptr_t>(rows[i]) % 64, 0u);
        for (std::size_t j = 0; j < i; ++j)
            CHECK(reinterpret_cast<std::uintptr_t>(rows[i]) % 4096 != reinterpret_cast<std::uintptr_t>(rows[j]) % 4096);
    }
    rows[5][511] = 1.0;  // the last row holds its whole length
}

TEST(step_rows_ring_runs_match_single_pushes) {
    struct Case {
        std::uint64_t cap, index;
        std::size_t n;
    };
    const Case cases[] = {{1, 0, 0},   {1, 0, 1},   {1, 0, 5},    {2, 1, 1},    {2, 1, 2},   {2, 0, 3},
                          {3, 2, 2},   {3, 1, 7},   {7, 6, 6},    {7, 3, 7},    {7, 4, 8},   {7, 0, 30},
                          {64, 60, 9}, {64, 5, 64}, {64, 63, 65}, {700, 650, 512}, {700, 10, 512}, {700, 200, 1500}};
    for (const Case& c : cases) {
        std::vector<double> ring(c.cap), fresh(c.n);
        for (std::size_t s = 0; s < c.cap; ++s) ring[s] = -double(s + 1);
        for (std::size_t t = 0; t < c.n; ++t) fresh[t] = double(t + 1);
        // Reference: one push at a time.
        std::vector<double> ref = ring, ref_gone(c.n);
        std::uint64_t ref_index = c.index;
        for (std::size_t t = 0; t < c.n; ++t) {
            ref_gone[t] = ref[ref_index];
            ref[ref_index] = fresh[t];
            ref_index = ref_index + 1 == c.cap ? 0 : ref_index + 1;
        }
        std::vector<double> got = ring, gone(c.n, 0.0);
        std::uint64_t index = c.index;
        lp::ring_exchange(got.data(), c.cap, index, fresh.data(), gone.data(), c.n);
        CHECK(check::same_bits_all(got, ref));
        CHECK(check::same_bits_all(gone, ref_gone));
        CHECK_EQ(index, ref_index);
        // The runs of leaving values, in step order.
        const lp::Leaving lv = lp::leaving(ring.data(), c.cap, c.index, fresh.data(), c.n);
        std::vector<double> joined;
        for (std::size_t r = 0; r < 3; ++r) joined.insert(joined.end(), lv.run[r], lv.run[r] + lv.len[r]);
        CHECK(check::same_bits_all(joined, ref_gone));
    }
}
