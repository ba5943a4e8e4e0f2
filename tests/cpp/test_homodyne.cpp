// The lane arctangent (its reductions, signs, non-finite values and its
// accuracy against the C library's), and the homodyne discriminator in the
// cycle shape: gathering lanes from states and scattering them back keeps
// every state's values by age, the lane kernel with the lane arctangent
// follows the single-series step closely at every width, and its returned
// rings stand as the lane paths leave them.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "check.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "kernels/chains.hpp"
#include "kernels/cycle_lanes.hpp"
#include "kernels/homodyne.hpp"
#include "kernels/lane_math.hpp"

using namespace kelvox;
using namespace kelvox::indicators;

namespace homodyne_test {

namespace lp = kernels::lane_packs;
namespace hd = homodynediscriminator;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, 8) == 0; }

std::vector<double> series(std::size_t n, double phase) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 100.0 + 5.0 * std::sin(0.3 * double(i) + phase) + 2.0 * std::sin(0.05 * double(i) * (1 + phase));
    return x;
}

// Four states that took different numbers of steps: their rings stand at
// other indices.
struct Four {
    std::vector<std::vector<double>> x;
    std::vector<hd::State> states;
    Four() {
        for (std::size_t k = 0; k < 4; ++k) {
            x.push_back(series(140 + 3 * k, double(k)));
            states.push_back(hd::State::init_state(x[k]));
            std::vector<double> out(k + 1);
            hd::cycle(x[k].data() + 22, k + 1, states[k], out.data());
        }
    }
};

template <std::size_t N, class T>
bool same_by_age(const hd::Ring<T, N>& a, const hd::Ring<T, N>& b) {
    for (std::uint64_t age = 1; age <= N; ++age)
        if (!(a.at_age(age) == b.at_age(age))) return false;
    return a.count == b.count;
}

bool same_by_age(const hd::State& a, const hd::State& b) {
    return same_by_age(a.price_buf, b.price_buf) && same_by_age(a.smooth_buf, b.smooth_buf) &&
           same_by_age(a.detrender_buf, b.detrender_buf) && same_by_age(a.iq1_buf, b.iq1_buf) &&
           same_bits(a.i2_prev, b.i2_prev) && same_bits(a.q2_prev, b.q2_prev) && same_bits(a.re_prev, b.re_prev) &&
           same_bits(a.im_prev, b.im_prev) && same_bits(a.period, b.period) &&
           same_bits(a.smooth_period, b.smooth_period);
}

// W lanes of the homodyne kernel over 60 steps (x[k][start .. start + 60))
// with the lane arctangent, against the single-series step from the same
// states.
template <std::size_t W, std::size_t V>
void kernel_follows_the_step(const Four& f) {
    constexpr std::size_t steps = 61;
    std::array<hd::State, W> lanes, single;
    std::array<std::vector<double>, W> got, want;
    kernels::cycle_lanes::Kernel<hd::Shape, W, kernels::cycle_lanes::Lanes> k;
    for (std::size_t j = 0; j < W; ++j) {
        lanes[j] = single[j] = f.states[j % 4];
        got[j].assign(steps, -1.0);
        want[j].assign(steps, -1.0);
        k.fill(j, lanes[j], {}, {got[j].data()});
        k.in[j] = f.x[j % 4].data() + 30 + j % 4;
        k.lookback[j] = 0;
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        hd::cycle(f.x[j % 4].data() + 30 + j % 4, steps, single[j], want[j].data());
        for (std::size_t i = 0; i < steps; ++i) CHECK(std::fabs(got[j][i] - want[j][i]) <= 1e-12 * want[j][i]);
        // The rings advanced as the single step advances them, by age and index.
        CHECK_EQ(lanes[j].price_buf.index, single[j].price_buf.index);
        CHECK_EQ(lanes[j].iq1_buf.index, single[j].iq1_buf.index);
        for (std::uint64_t age = 1; age <= 7; ++age)
            CHECK(std::fabs(lanes[j].smooth_buf.at_age(age) - single[j].smooth_buf.at_age(age)) <=
                  1e-12 * std::fabs(single[j].smooth_buf.at_age(age)));
    }
}

}  // namespace homodyne_test

using namespace homodyne_test;

TEST(lane_atan_reductions_signs_and_accuracy) {
    namespace lm = kernels::lane_math;
    const double inf = std::numeric_limits<double>::infinity();
    CHECK(same_bits(lm::atan(0.0), 0.0));
    CHECK(same_bits(lm::atan(-0.0), -0.0));
    CHECK_EQ(lm::atan(inf), 1.5707963267948966);
    CHECK_EQ(lm::atan(-inf), -1.5707963267948966);
    CHECK(std::isnan(lm::atan(std::numeric_limits<double>::quiet_NaN())));
    double worst = 0.0;
    for (double z = -40.0; z <= 40.0; z += 0.0137) {
        const double a = lm::atan(z);
        CHECK(same_bits(lm::atan(-z), -a));
        worst = std::max(worst, std::fabs(a - std::atan(z)) / std::max(std::fabs(std::atan(z)), 1e-300));
    }
    for (double z : {0.66, std::nextafter(0.66, 0.0), 2.414213562373095, std::nextafter(2.414213562373095, 3.0), 1e300,
                     1e-300, 5e-324}) {
        const double a = lm::atan(z);
        worst = std::max(worst, std::fabs(a - std::atan(z)) / std::fabs(std::atan(z)));
    }
    CHECK(worst < 4e-16);
    // Lanes are independent: a NaN or an infinite lane leaves the others as they were.
    const lp::Pack<4> v{0.5, std::numeric_limits<double>::quiet_NaN(), inf, -3.0};
    const lp::Pack<4> r = lm::atan(v);
    CHECK(same_bits(r[0], lm::atan(0.5)) && std::isnan(r[1]) && r[2] == 1.5707963267948966);
    CHECK(same_bits(r[3], lm::atan(-3.0)));
}

TEST(homodyne_lanes_keep_values_by_age) {
    Four f;
    const std::vector<hd::State> before = f.states;
    const auto of = [&](std::size_t k) -> hd::State& { return f.states[k]; };
    // Gathered and scattered without a step: every value where it was by age,
    // every ring index where it was.
    kernels::homodyne::scatter<4>(kernels::homodyne::gather<4>(of), of);
    for (std::size_t k = 0; k < 4; ++k) {
        CHECK(same_by_age(f.states[k], before[k]));
        CHECK_EQ(f.states[k].smooth_buf.index, before[k].smooth_buf.index);
    }
    // One lane takes the rings slot for slot at their own index: every slot
    // and index comes back as it was.
    for (std::size_t k = 0; k < 4; ++k) {
        const auto one = [&](std::size_t) -> hd::State& { return f.states[k]; };
        kernels::homodyne::scatter<1>(kernels::homodyne::gather<1>(one), one);
        CHECK(f.states[k].price_buf.vals == before[k].price_buf.vals);
        CHECK(f.states[k].detrender_buf.vals == before[k].detrender_buf.vals);
        CHECK(f.states[k].iq1_buf.vals == before[k].iq1_buf.vals);
        CHECK_EQ(f.states[k].price_buf.index, before[k].price_buf.index);
        CHECK_EQ(f.states[k].iq1_buf.index, before[k].iq1_buf.index);
    }
    // In slot order: the oldest value first, the next write at slot 0.
    for (std::size_t k = 0; k < 4; ++k) {
        f.states[k].oldest_first();
        CHECK(same_by_age(f.states[k], before[k]));
        CHECK_EQ(f.states[k].price_buf.index, std::uint64_t{0});
        CHECK_EQ(f.states[k].iq1_buf.index, std::uint64_t{0});
        CHECK(same_bits(f.states[k].detrender_buf.vals[0], before[k].detrender_buf.at_age(7)));
    }
    CHECK_THROWS_AS(hd::State::init_state(std::span<const double>(f.x[0].data(), 21)), InternalError);
}

TEST(homodyne_kernel_follows_the_single_step_at_every_width) {
    const Four f;
    kernel_follows_the_step<1, 1>(f);
    kernel_follows_the_step<2, 1>(f);
    kernel_follows_the_step<2, 2>(f);
    kernel_follows_the_step<4, 2>(f);
    kernel_follows_the_step<4, 4>(f);
    kernel_follows_the_step<8, 4>(f);
    kernel_follows_the_step<16, 2>(f);
}
