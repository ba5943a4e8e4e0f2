// The EMA-difference chain kernel: lane for lane the single-series steady
// steps at every lane count (1 to 16), every pack width and step counts
// around the block size, over separate series and over one shared series
// with each lane's own multipliers, with and without the optional EMAs.
// MACD (three running values, three outputs) and KVO (four inputs, the
// direction's selects) cover the shape's extremes.
#include <array>
#include <cstdint>
#include <vector>

#include "check.hpp"
#include "indicators/kvo/kvo.hpp"
#include "indicators/macd/macd.hpp"
#include "kernels/chains.hpp"
#include "kernels/ema_difference.hpp"
#include "lane_cases.hpp"

namespace ema_difference_test {

namespace ed = kelvox::kernels::ema_difference;
namespace lp = kelvox::kernels::lane_packs;
namespace kvo = kelvox::indicators::kvo;
namespace macd = kelvox::indicators::macd;
using namespace lane_cases;

template <class S>
typename S::State start_state(std::size_t j);
template <>
macd::State start_state<macd::Shape>(std::size_t j) {
    return {40.0 + double(j), 39.5 - double(j), 0.25 * double(j)};
}
template <>
kvo::State start_state<kvo::Shape>(std::size_t j) {
    // Every lane starts from its own direction: none yet, rising, falling.
    const double trend = j % 3 == 0 ? -2.0 : (j % 3 == 1 ? 1.0 : -1.0);
    return {double(j), -double(j), 1.5, trend, 120.0 + double(j), 41.0, 39.0};
}

template <class S>
std::array<ed::Pair, S::pairs> lane_multipliers(std::size_t j) {
    std::array<ed::Pair, S::pairs> m;
    for (std::size_t q = 0; q < S::pairs; ++q)
        m[q] = kelvox::kernels::smoothing::ema_multipliers(lane_period(j + 3 * q) + q);
    return m;
}

// Input s of lane j: KVO's bars stay consistent (high above low, volume
// positive), with the lanes' NaN and infinity where lane_series has them.
inline std::vector<double> input(std::size_t s, std::size_t j, std::size_t steps) {
    std::vector<double> x = lane_series(j, 0, steps);
    for (double& v : x) {
        if (s == 1) v -= 2.0;
        if (s == 2) v -= 0.5;
        if (s == 3) v = 1e3 + std::fabs(v);
    }
    return x;
}

template <class S, std::size_t W, std::size_t V, bool Shared, bool Short, bool Long>
void lanes(std::size_t steps) {
    using K = ed::Kernel<S, W, Shared, Short, Long>;
    constexpr std::size_t O = ed::output_count<S>;
    std::vector<double> x[S::ins][W];
    std::vector<double> out[O][W], want[O][W];
    typename S::State st[W], end[W];
    K k;
    for (std::size_t j = 0; j < W; ++j) {
        for (std::size_t s = 0; s < S::ins; ++s) x[s][j] = input(s, Shared ? 0 : j, steps);
        st[j] = end[j] = start_state<S>(j);
        const auto m = lane_multipliers<S>(Shared ? j : 0);
        for (std::size_t o = 0; o < O; ++o) {
            out[o][j].assign(steps, 0.0);
            want[o][j].assign(steps, 0.0);
        }
        for (std::size_t s = 0; s < S::ins; ++s) k.in[s][Shared ? 0 : j] = x[s][j].data();
        std::size_t o = 0;
        for (std::size_t t = 0; t < O; ++t)
            if (t < S::tops || (t == S::tops ? Short : Long)) k.out[o++][j] = out[t][j].data();
        const auto f = S::fields(st[j]);
        for (std::size_t v = 0; v < S::values; ++v) k.value[v][j] = f[v];
        for (std::size_t q = 0; q < S::pairs; ++q) {
            if constexpr (Shared) {
                k.factor[2 * q][j] = m[q][0];
                k.factor[2 * q + 1][j] = m[q][1];
            }
            k.m[2 * q] = lane_multipliers<S>(0)[q][0];
            k.m[2 * q + 1] = lane_multipliers<S>(0)[q][1];
        }
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        std::array<const double*, S::ins> in;
        for (std::size_t s = 0; s < S::ins; ++s) in[s] = x[s][j].data();
        std::array<double*, O> o{};
        for (std::size_t t = 0; t < O; ++t)
            if (t < S::tops || (t == S::tops ? Short : Long)) o[t] = want[t][j].data();
        ed::run<S>(in, steps, end[j], lane_multipliers<S>(Shared ? j : 0), o);
        for (std::size_t t = 0; t < O; ++t) CHECK(same(out[t][j], want[t][j]));
        const auto a = S::fields(st[j]);
        const auto b = S::fields(end[j]);
        for (std::size_t v = 0; v < S::values; ++v) CHECK(alike(*a[v], *b[v]));
    }
}

template <class S, std::size_t W, std::size_t V>
void every_variant(std::size_t steps) {
    lanes<S, W, V, false, false, false>(steps);
    lanes<S, W, V, false, true, true>(steps);
    lanes<S, W, V, true, false, false>(steps);
    lanes<S, W, V, true, true, false>(steps);
    lanes<S, W, V, true, false, true>(steps);
}

template <class S, std::size_t V>
void every_lane_count(std::size_t steps) {
    if constexpr (V <= lp::native_width) {
        every_variant<S, 1, V>(steps);
        every_variant<S, 2, V>(steps);
        every_variant<S, 4, V>(steps);
        every_variant<S, 8, V>(steps);
        every_variant<S, 16, V>(steps);
    }
}

}  // namespace ema_difference_test

using namespace ema_difference_test;

TEST(ema_difference_lanes_equal_single_series_at_every_width) {
    for (std::size_t steps : {0, 1, 3, 4, 5, 8, 9, 17, 130}) {
        every_lane_count<macd::Shape, 1>(steps);
        every_lane_count<macd::Shape, 2>(steps);
        every_lane_count<macd::Shape, 4>(steps);
        every_lane_count<kvo::Shape, 1>(steps);
        every_lane_count<kvo::Shape, 2>(steps);
        every_lane_count<kvo::Shape, 4>(steps);
    }
}
