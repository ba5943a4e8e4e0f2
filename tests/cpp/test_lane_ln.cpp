// The lane logarithm: within 2e-14 of the C library's log over the Fisher
// transforms' arguments, and every lane of every width exactly the scalar form.
#include <cmath>
#include <cstddef>
#include <vector>

#include "check.hpp"
#include "math/lane_ln.hpp"

namespace {

using namespace kelvox;

std::vector<double> arguments() {
    std::vector<double> r;
    const double lo = 0.001 / 1.999, hi = 1.999 / 0.001;
    for (int i = 0; i <= 20000; ++i) r.push_back(lo * std::pow(hi / lo, i / 20000.0));
    // Around the fold at sqrt(2) and at powers of two, and the ends.
    for (double x : {1.0, 2.0, 0.5, 4.0, 1.4142135623730951, 1.4142135623730949, 0.7071067811865476, lo, hi})
        for (double d : {-2e-16, 0.0, 2e-16}) r.push_back(x * (1.0 + d));
    r.push_back(std::nan(""));
    return r;
}

template <std::size_t L>
void lanes_equal_scalar(const std::vector<double>& r) {
    for (std::size_t i = 0; i + L <= r.size(); i += L) {
        math::LaneVector<L> v;
        for (std::size_t k = 0; k < L; ++k) v[k] = r[i + k];
        const math::LaneVector<L> y = math::lane_ln(v);
        for (std::size_t k = 0; k < L; ++k) CHECK(check::same_bits(y[k], math::lane_ln(r[i + k])));
    }
}

}  // namespace

TEST(lane_ln_is_within_2e_14_of_log) {
    for (double x : arguments())
        if (!std::isnan(x)) CHECK(std::fabs(math::lane_ln(x) - std::log(x)) <= 2e-14);
    CHECK(math::lane_ln(1.0) == 0.0);
    CHECK(std::isnan(math::lane_ln(std::nan(""))));
}

TEST(lane_ln_lanes_equal_the_scalar_form) {
    const std::vector<double> r = arguments();
    lanes_equal_scalar<1>(r);
    lanes_equal_scalar<2>(r);
    lanes_equal_scalar<4>(r);
    lanes_equal_scalar<8>(r);
    lanes_equal_scalar<16>(r);
}
