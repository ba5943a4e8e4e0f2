// The SIMD rolling-extremum kernel for plain series against the exact
// step-by-step loop (ties, periods 1 .. 300, lengths at the block
// edges, the streamed path of large runs), its refusal of NaN and zeros, VHF
// on it, and the multi-lane paths that run it per unit against their own
// rule alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "indicators/max/max.hpp"
#include "indicators/max/max_lanes.hpp"
#include "indicators/min/min.hpp"
#include "indicators/min/min_lanes.hpp"
#include "indicators/vhf/vhf.hpp"
#include "indicators/vhf/vhf_lanes.hpp"
#include "json/json.hpp"
#include "kernels/plain_extremum.hpp"
#include "kernels/window_extremum.hpp"
#include "lanes/runner.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using Series = std::vector<double>;
namespace we = kelvox::kernels::window_extremum;
namespace pl = kelvox::kernels::window_extremum::plain;

namespace plain_test {

const double qnan = std::numeric_limits<double>::quiet_NaN();

using check::in1;
using check::opt;
using check::same_bits_all;

// Random walk on a grid of halves: many ties, no zero. `base` < 0 gives a
// series of negative values.
Series walk(std::size_t n, std::uint64_t seed, double base = 1000.5) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> step(-2, 2);
    Series x(n);
    double v = base;
    for (auto& e : x) {
        v += step(rng) * 0.5;
        if (v == 0.0) v = 0.5;
        e = v;
    }
    return x;
}

// The exact loop: outputs and final state, seeded with trail = p.
template <we::Side S>
std::pair<Series, we::Found> stepwise(const Series& x, std::uint64_t p) {
    const std::size_t steps = x.size() - p + 1;
    Series out(steps);
    double e = x[0];
    std::uint64_t tr = p;
    we::stream_width<S>(1, x.data(), steps, p, out.data(), e, tr);
    return {out, we::Found{e, tr}};
}

template <we::Side S>
bool kernel_matches(const Series& x, std::uint64_t p) {
    const std::size_t steps = x.size() - p + 1;
    Series got(steps, -7.0);
    if (!pl::sliding<S>(x.data(), steps, p, got.data())) return false;
    return same_bits_all(got, stepwise<S>(x, p).first);
}

// Both sides in one pass.
bool both_match(const Series& x, std::uint64_t p) {
    const std::size_t steps = x.size() - p + 1;
    Series hi(steps, -7.0), lo(steps, -7.0), scratch(2 * pl::scratch_size(p));
    if (!pl::sliding_both(x.data(), steps, p, hi.data(), lo.data(), scratch)) return false;
    return same_bits_all(hi, stepwise<we::Side::Max>(x, p).first) &&
           same_bits_all(lo, stepwise<we::Side::Min>(x, p).first);
}

// Lengths that put the end of the series on each side of the block
// edges of period p.
std::vector<std::size_t> edge_lengths(std::uint64_t p) {
    std::vector<std::size_t> n;
    // Blocks of p values, and of p - 1 for the even/odd lanes of an odd p.
    for (std::size_t block : {p, std::max<std::uint64_t>(p - p % 2, 1)})
        for (std::size_t k : {1, 2, 3, 4, 5, 7})
            for (int d : {-1, 0, 1})
                if (k * block + d >= p) n.push_back(k * block + d);
    return n;
}

// A spec whose units all take the multi-lane paths' own rule (the step loop
// with their search), never the plain kernel.
template <class D>
struct LanesOnly : D {
    static std::pair<common::Outputs, typename D::State> whole(const common::Inputs<1>& in,
                                                               const options::PeriodParams& p,
                                                               common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period + 1);
        const auto st = D::by_lane_rule(x, p.period, out.data());
        common::Outputs o;
        o.push_back(std::move(out));
        return {std::move(o), D::State::create(x, st, p.period, p.period - 1)};
    }
};
template <>
struct LanesOnly<vhf::VhfDriver> : vhf::VhfDriver {
    static std::pair<common::Outputs, vhf::IndicatorState> whole(const common::Inputs<1>& in,
                                                                 const options::PeriodParams& p,
                                                                 common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period);
        vhf::State st = vhf::init_state(x, p.period, std::span<double>(out.data(), out.size()));
        vhf::advance_lane_rule(x.data(), x.size() - p.period - 1, p.period, out.data() + 1, st);
        common::Outputs o;
        o.push_back(std::move(out));
        return {std::move(o), vhf::IndicatorState::create(st, x, p.period)};
    }
};

template <class R>
bool same_results(const R& a, const R& b) {
    if (!a || !b) return !a && !b && a.error() == b.error();
    const auto& x = a.value();
    const auto& y = b.value();
    if (x.first.size() != y.first.size() || x.second.size() != y.second.size()) return false;
    for (std::size_t k = 0; k < x.first.size(); ++k) {
        if (x.first[k].size() != y.first[k].size()) return false;
        for (std::size_t o = 0; o < x.first[k].size(); ++o)
            if (!same_bits_all(x.first[k][o], y.first[k][o])) return false;
        if (json::to_json(x.second[k]) != json::to_json(y.second[k])) return false;
    }
    return true;
}

}  // namespace plain_test
using namespace plain_test;

TEST(plain_extremum_equals_the_step_loop_for_every_period_and_edge) {
    for (std::uint64_t p = 1; p <= 300; ++p) {
        std::vector<std::size_t> lengths = edge_lengths(p);
        lengths.push_back(p + 1000 + p % 7);
        for (std::size_t n : lengths) {
            const Series up = walk(n, p * 31 + n);
            const Series down = walk(n, p * 17 + n, -250.25);
            for (const Series* x : {&up, &down}) {
                CHECK(kernel_matches<we::Side::Max>(*x, p));
                CHECK(kernel_matches<we::Side::Min>(*x, p));
                CHECK(both_match(*x, p));
            }
        }
    }
    // Constant runs: every window a tie.
    const Series flat(257, 3.25);
    for (std::uint64_t p : {1u, 2u, 15u, 64u, 257u}) {
        CHECK(kernel_matches<we::Side::Max>(flat, p));
        CHECK(kernel_matches<we::Side::Min>(flat, p));
    }
}

TEST(plain_extremum_streamed_runs_and_unaligned_outputs) {
    // From stream_from outputs on the kernel writes around the caches.
    for (std::uint64_t p : {2u, 15u, 23u, 200u, 201u}) {
        const Series x = walk(pl::stream_from + p + 37, p);
        CHECK(kernel_matches<we::Side::Max>(x, p));
        CHECK(kernel_matches<we::Side::Min>(x, p));
        CHECK(both_match(x, p));
        // An output on an odd 8-byte boundary.
        const std::size_t steps = x.size() - p + 1;
        Series buf(steps + 1);
        REQUIRE(pl::sliding<we::Side::Max>(x.data(), steps, p, buf.data() + 1));
        CHECK(same_bits_all(Series(buf.begin() + 1, buf.end()), stepwise<we::Side::Max>(x, p).first));
        Series low(steps), scratch(2 * pl::scratch_size(p));
        REQUIRE(pl::sliding_both(x.data(), steps, p, buf.data() + 1, low.data(), scratch));
        CHECK(same_bits_all(Series(buf.begin() + 1, buf.end()), stepwise<we::Side::Max>(x, p).first));
        CHECK(same_bits_all(low, stepwise<we::Side::Min>(x, p).first));
    }
}

TEST(plain_extremum_refuses_nan_and_zeros_anywhere) {
    // Short periods take the doubling kernel (odd and even remainders), the
    // rest the even/odd blocks (odd and even periods).
    for (std::uint64_t p : {1u, 2u, 3u, 7u, 14u, 15u, 16u, 23u, 24u, 25u, 30u, 61u}) {
        const Series base = walk(6 * p + 11, p + 3);
        for (double bad : {qnan, 0.0, -0.0}) {
            // Every position: the kernel tests values in groups of offsets.
            for (std::size_t at = 0; at < base.size(); ++at) {
                Series x = base;
                x[at] = bad;
                // An infinity beside the value must not hide it.
                if (at + 1 < x.size()) x[at + 1] = std::numeric_limits<double>::infinity();
                const std::size_t steps = x.size() - p + 1;
                Series out(steps);
                Series other(steps), scratch(2 * pl::scratch_size(p));
                CHECK(!pl::sliding<we::Side::Max>(x.data(), steps, p, out.data()));
                CHECK(!pl::sliding<we::Side::Min>(x.data(), steps, p, out.data()));
                CHECK(!pl::sliding_both(x.data(), steps, p, out.data(), other.data(), scratch));
            }
        }
    }
}

TEST(plain_extremum_single_runs_keep_the_loop_outputs_and_states) {
    // The indicator takes the kernel for plain series and the loop for the
    // rest; both give the loop's outputs and final state.
    for (std::uint64_t p : {1u, 2u, 3u, 14u, 23u, 29u, 30u, 200u}) {
        Series plain = walk(900, p);
        Series zeros = plain;
        zeros[450] = -0.0;
        zeros[451] = 0.0;
        Series nan = plain;
        nan[10] = qnan;
        // Plain, but so small that the kernel's test of them underflows:
        // refused, so the loop runs, with the same results.
        Series tiny = plain;
        for (double& v : tiny) v *= 1e-300;
        Series huge = plain;
        for (double& v : huge) v *= 1e300;
        huge[20] = std::numeric_limits<double>::infinity();
        for (const Series* x : {&plain, &zeros, &nan, &tiny, &huge}) {
            const auto mx = max::indicator(in1(*x), opt(static_cast<double>(p))).value();
            const auto mn = min::indicator(in1(*x), opt(static_cast<double>(p))).value();
            const auto [wmx, smx] = stepwise<we::Side::Max>(*x, p);
            const auto [wmn, smn] = stepwise<we::Side::Min>(*x, p);
            CHECK(same_bits_all(mx.first[0], wmx));
            CHECK(same_bits_all(mn.first[0], wmn));
            CHECK(check::same_bits(mx.second.state.max, smx.value));
            CHECK_EQ(mx.second.state.trail, smx.age);
            CHECK(check::same_bits(mn.second.state.min, smn.value));
            CHECK_EQ(mn.second.state.trail, smn.age);
        }
    }
}

TEST(plain_extremum_vhf_whole_run_equals_the_steps) {
    for (std::uint64_t p : {1u, 2u, 5u, 13u, 14u, 24u, 25u, 64u, 200u, 1500u}) {
        for (std::size_t n : {static_cast<std::size_t>(p) + 1, static_cast<std::size_t>(p) + 2,
                              static_cast<std::size_t>(3 * p) + 1, std::size_t{5000}}) {
            if (n < p + 1) continue;
            Series x = walk(n, p * 3 + n);
            for (int first : {0, 1, 2}) {
                // The first value only enters the sum: zero or NaN there is still plain for the extremes.
                if (first == 1) x[0] = 0.0;
                if (first == 2) x[0] = qnan;
                Series fast(n - p), slow(n - p);
                vhf::State a, b;
                REQUIRE(vhf::run_whole(x, p, fast.data(), a));
                b = vhf::init_state(x, p, slow);
                vhf::advance(vhf::refresh_width(p), x.data(), n - p - 1, p, slow.data() + 1, b);
                CHECK(same_bits_all(fast, slow));
                CHECK(json::to_json(a) == json::to_json(b));
            }
        }
    }
    Series x = walk(300, 9);
    x[150] = 0.0;
    Series out(300 - 14);
    vhf::State st;
    CHECK(!vhf::run_whole(x, 14, out.data(), st));
}

// The multi-lane paths (the plain kernel where a unit allows it) against
// their own rule alone: mixes of plain series and series with NaN or zeros,
// ragged lengths, at every width.
template <std::size_t N>
void mixed_units_equal_lanes_alone(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const double periods[] = {1, 2, 5, 14, 15, 30, 47};
    for (std::uint32_t mask : {0u, 1u, 5u, 0xFFFFu, 0x7u, 0x8001u}) {
        std::array<Series, N> series;
        std::array<common::Inputs<1>, N> assets;
        for (std::size_t k = 0; k < N; ++k) {
            series[k] = walk(100 + rng() % 120, seed * 100 + k);
            if (mask & (1u << k)) series[k][rng() % series[k].size()] = (k % 3 == 0) ? qnan : (k % 3 == 1 ? 0.0 : -0.0);
            assets[k] = in1(series[k]);
        }
        for (double p : periods) {
            CHECK(same_results(lanes::by_assets<max::MaxDriver, N>(assets, opt(p)),
                               lanes::by_assets<LanesOnly<max::MaxDriver>, N>(assets, opt(p))));
            CHECK(same_results(lanes::by_assets<min::MinDriver, N>(assets, opt(p)),
                               lanes::by_assets<LanesOnly<min::MinDriver>, N>(assets, opt(p))));
            CHECK(same_results(lanes::by_assets<vhf::VhfDriver, N>(assets, opt(p)),
                               lanes::by_assets<LanesOnly<vhf::VhfDriver>, N>(assets, opt(p))));
        }
        std::array<std::span<const double>, N> sets;
        for (std::size_t k = 0; k < N; ++k) sets[k] = opt(periods[(k + seed) % std::size(periods)]);
        for (const Series& x : {series[0], series[N - 1]}) {
            CHECK(same_results(lanes::by_options<max::MaxDriver, N>(in1(x), sets),
                               lanes::by_options<LanesOnly<max::MaxDriver>, N>(in1(x), sets)));
            CHECK(same_results(lanes::by_options<min::MinDriver, N>(in1(x), sets),
                               lanes::by_options<LanesOnly<min::MinDriver>, N>(in1(x), sets)));
            CHECK(same_results(lanes::by_options<vhf::VhfDriver, N>(in1(x), sets),
                               lanes::by_options<LanesOnly<vhf::VhfDriver>, N>(in1(x), sets)));
        }
    }
}

TEST(plain_extremum_lane_paths_equal_lanes_alone) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        mixed_units_equal_lanes_alone<2>(seed);
        mixed_units_equal_lanes_alone<4>(seed);
        mixed_units_equal_lanes_alone<8>(seed);
        mixed_units_equal_lanes_alone<16>(seed);
    }
    // Errors come before any route is chosen.
    const Series x = walk(20, 1);
    std::array<common::Inputs<1>, 2> assets = {in1(x), in1(x)};
    const double big = 50, nan = qnan;
    const auto too_short = lanes::by_assets<max::MaxDriver, 2>(assets, opt(big));
    const auto nan_period = lanes::by_assets<vhf::VhfDriver, 2>(assets, opt(nan));
    CHECK(too_short.error() == IndicatorError::NotEnoughData);
    CHECK(nan_period.error() == IndicatorError::InvalidOptions);
}
