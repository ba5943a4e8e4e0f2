// The lane arctangent (its reductions, signs, non-finite values and its
// accuracy against the C library's), and the homodyne lane form: gathering
// and scattering keep every state's values by age, and the lane step with
// the lane arctangent follows the single-series step closely.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "check.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "math/lane_atan.hpp"

using namespace kelvox;
using namespace kelvox::indicators;

namespace homodyne_test {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, 8) == 0; }

std::vector<double> series(std::size_t n, double phase) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 100.0 + 5.0 * std::sin(0.3 * double(i) + phase) + 2.0 * std::sin(0.05 * double(i) * (1 + phase));
    return x;
}

}  // namespace homodyne_test

using namespace homodyne_test;

TEST(lane_atan_reductions_signs_and_accuracy) {
    const double inf = std::numeric_limits<double>::infinity();
    CHECK(same_bits(math::lane_atan(0.0), 0.0));
    CHECK(same_bits(math::lane_atan(-0.0), -0.0));
    CHECK_EQ(math::lane_atan(inf), 1.5707963267948966);
    CHECK_EQ(math::lane_atan(-inf), -1.5707963267948966);
    CHECK(std::isnan(math::lane_atan(std::numeric_limits<double>::quiet_NaN())));
    double worst = 0.0;
    for (double z = -40.0; z <= 40.0; z += 0.0137) {
        const double a = math::lane_atan(z);
        CHECK(same_bits(math::lane_atan(-z), -a));
        worst = std::max(worst, std::fabs(a - std::atan(z)) / std::max(std::fabs(std::atan(z)), 1e-300));
    }
    for (double z : {0.66, std::nextafter(0.66, 0.0), 2.414213562373095, std::nextafter(2.414213562373095, 3.0), 1e300,
                     1e-300, 5e-324}) {
        const double a = math::lane_atan(z);
        worst = std::max(worst, std::fabs(a - std::atan(z)) / std::fabs(std::atan(z)));
    }
    CHECK(worst < 4e-16);
    // Lanes are independent: a NaN or an infinite lane leaves the others as they were.
    const math::LaneVector<4> v(0.5, std::numeric_limits<double>::quiet_NaN(), inf, -3.0);
    const math::LaneVector<4> r = math::lane_atan(v);
    CHECK(same_bits(r[0], math::lane_atan(0.5)) && std::isnan(r[1]) && r[2] == 1.5707963267948966);
    CHECK(same_bits(r[3], math::lane_atan(-3.0)));
}

TEST(homodyne_lane_form_keeps_values_by_age_and_follows_the_step) {
    namespace hd = homodynediscriminator;
    namespace hs = homodynediscriminator_simd;
    std::vector<std::vector<double>> x;
    std::vector<hd::State> states;
    for (std::size_t k = 0; k < 4; ++k) {
        x.push_back(series(80 + 3 * k, double(k)));
        states.push_back(hd::State::init_state(x[k]));
        // Different numbers of further steps: the rings stand at other indices.
        std::vector<double> out(k + 1);
        hd::cycle(x[k].data() + 22, k + 1, states[k], out.data());
    }
    const std::vector<hd::State> before = states;
    std::array<const hd::State*, 4> read{&states[0], &states[1], &states[2], &states[3]};
    std::array<hd::State*, 4> write{&states[0], &states[1], &states[2], &states[3]};
    auto lanes = hs::gather<4>(std::span<const hd::State* const>(read));
    hs::write_states<4>(lanes, std::span<hd::State* const>(write));
    for (std::size_t k = 0; k < 4; ++k) {
        CHECK_EQ(states[k].price_buf.index, std::uint64_t{0});
        for (std::uint64_t age = 1; age <= 7; ++age) {
            CHECK(same_bits(states[k].smooth_buf.at_age(age), before[k].smooth_buf.at_age(age)));
            CHECK(math::same_bits(states[k].iq1_buf.at_age(age), before[k].iq1_buf.at_age(age)));
        }
        CHECK(same_bits(states[k].period, before[k].period));
    }
    // Fifty lane steps against the single-series step from the same states.
    lanes = hs::gather<4>(std::span<const hd::State* const>(read));
    std::vector<hd::State> single = before;
    for (std::size_t i = 0; i < 50; ++i) {
        math::LaneVector<4> v;
        for (std::size_t k = 0; k < 4; ++k) v[k] = x[k][30 + k + i];
        const auto sp = hd::step(lanes, v, hs::LaneAtan{}).smooth_period;
        for (std::size_t k = 0; k < 4; ++k) {
            double out = 0.0;
            hd::cycle(&x[k][30 + k + i], 1, single[k], &out);
            CHECK(std::fabs(sp[k] - out) <= 1e-12 * out);
        }
    }
    std::array<const hd::State*, 3> too_few{&states[0], &states[1], &states[2]};
    CHECK_THROWS_AS(hs::gather<4>(std::span<const hd::State* const>(too_few)), InternalError);
    CHECK_THROWS_AS(hd::State::init_state(std::span<const double>(x[0].data(), 21)), InternalError);
}
