// The lane maths on packs: every lane of every width is exactly the double
// form for its value (NaN, infinities, signed zeros and huge arguments
// included), and the double forms stay within their stated accuracy of the C
// library.
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "check.hpp"
#include "kernels/lane_math.hpp"

namespace {

using namespace kelvox;
namespace lp = kernels::lane_packs;
namespace lm = kernels::lane_math;

std::vector<double> arguments() {
    std::vector<double> r;
    for (int i = -4000; i <= 4000; ++i) r.push_back(i * 0.00731);
    for (int e = -300; e <= 300; e += 7) r.push_back(std::ldexp(1.37, e));
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {0.0, -0.0, 1.0, -1.0, 0.66, 2.414213562373095, 1.4142135623730951, 0.7071067811865476, 1e300,
                     -1e300, 1e18, 5e-324, inf, -inf, std::nan("")})
        r.push_back(x);
    // n is fixed before the loop, so only the original entries are negated, not the negations just
    // appended.
    for (std::size_t i = 0, n = r.size(); i < n; ++i) r.push_back(-r[i]);
    while (r.size() % 4) r.push_back(0.5);
    return r;
}

// f must accept both a Pack<V> and a double, which is why callers pass generic lambdas; each lane
// of the pack result is compared bit for bit with the double form on that lane's value. A trailing
// group shorter than V would be skipped, which the padding to a multiple of 4 prevents.
template <std::size_t V, class F>
void lanes_equal_double(const std::vector<double>& r, F&& f) {
    for (std::size_t i = 0; i + V <= r.size(); i += V) {
        const lp::Pack<V> x = lp::make_pack<V>([&](std::size_t k) { return r[i + k]; });
        const lp::Pack<V> y = f(x);
        for (std::size_t k = 0; k < V; ++k) CHECK(check::same_bits(lp::lane<V>(y, k), f(r[i + k])));
    }
}

template <class F>
void every_width(const std::vector<double>& r, F&& f) {
    lanes_equal_double<1>(r, f);
    lanes_equal_double<2>(r, f);
    lanes_equal_double<4>(r, f);
}

}  // namespace

TEST(lane_math_lanes_equal_the_double_form) {
    const std::vector<double> r = arguments();
    // ln is compared only on positive arguments, padded with 1.0 so every width still divides the
    // count.
    std::vector<double> positive;
    for (double x : r)
        if (x > 0.0) positive.push_back(x);
    while (positive.size() % 4) positive.push_back(1.0);
    every_width(r, [](auto x) { return lm::atan(x); });
    every_width(positive, [](auto x) { return lm::ln(x); });
    every_width(r, [](auto x) { return lm::sin(x); });
}

// NaN must propagate through all three functions; finite and infinite arguments are held to
// per-function bounds.
TEST(lane_math_is_near_the_c_library) {
    for (double x : arguments()) {
        if (std::isnan(x)) {
            CHECK(std::isnan(lm::atan(x)) && std::isnan(lm::ln(x)) && std::isnan(lm::sin(x)));
            continue;
        }
        // The 1e-300 floor keeps the bound above zero where atan(x) is ±0, since a purely relative
        // bound would then demand exact zero.
        CHECK(std::fabs(lm::atan(x) - std::atan(x)) <= 4e-16 * std::fabs(std::atan(x)) + 1e-300);
        if (std::fabs(x) < 1e6) CHECK(std::fabs(lm::sin(x) - std::sin(x)) <= 1e-15);
        // ln is held to 2e-14 only over the Fisher range from 0.001/1.999 to 1.999/0.001.
        if (x >= 0.001 / 1.999 && x <= 1.999 / 0.001) CHECK(std::fabs(lm::ln(x) - std::log(x)) <= 2e-14);
    }
}

// The Fisher transforms' arguments, densely, and around the logarithm's fold
// at sqrt(2) and at powers of two.
TEST(lane_ln_is_within_2e_14_of_log_over_the_fisher_arguments) {
    // 20001 geometric steps from lo (about 0.0005) to hi (about 1999): i = 0 gives lo and i =
    // 20000 gives hi.
    const double lo = 0.001 / 1.999, hi = 1.999 / 0.001;
    std::vector<double> r;
    for (int i = 0; i <= 20000; ++i) r.push_back(lo * std::pow(hi / lo, i / 20000.0));
    // Each point is also taken one relative step of 2e-16 below and above, so that both sides of
    // the fold are reached.
    for (double x : {1.0, 2.0, 0.5, 4.0, 1.4142135623730951, 1.4142135623730949, 0.7071067811865476, lo, hi})
        for (double d : {-2e-16, 0.0, 2e-16}) r.push_back(x * (1.0 + d));
    for (double x : r) CHECK(std::fabs(lm::ln(x) - std::log(x)) <= 2e-14);
    CHECK(lm::ln(1.0) == 0.0);
    while (r.size() % 4) r.push_back(1.0);
    // The padding with 1.0 comes after the accuracy loop, so it only serves the lane comparison.
    every_width(r, [](auto x) { return lm::ln(x); });
}
