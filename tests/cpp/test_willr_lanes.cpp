// The multi-series path of Williams %R keeps every series to itself: at
// every width, series i's outputs (the optional extremes included) and
// returned state are exactly its single-series call's, its state's extremes
// and trails bit for bit, whatever the other series hold.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>

#include "check.hpp"
#include "indicators/willr/willr.hpp"
#include "indicators/willr/willr_lanes.hpp"
#include "json/json.hpp"
#include "series.hpp"

namespace {

using namespace kelvox;
using namespace kelvox::indicators;
using check::Series;

// Bars of a walk of its own per series, with a -0.0 low, a NaN high and ties
// in some of them, so that neighbouring series differ in their extremes and
// in the searches they take.
struct Bars {
    Series high, low, close;
};

Bars bars(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> step(-3, 3);
    Bars b;
    double v = 50.0 + double(seed % 7);
    for (std::size_t t = 0; t < n; ++t) {
        v += step(rng) * 0.5;
        b.high.push_back(v + 1.0);
        b.low.push_back(v - 1.0);
        b.close.push_back(v);
    }
    if (seed % 3 == 1) b.low[n / 2] = -0.0;
    if (seed % 3 == 2) b.high[n / 3] = std::numeric_limits<double>::quiet_NaN();
    return b;
}

template <std::size_t N>
void each_series_its_own(double period) {
    std::array<Bars, N> data;
    std::array<common::Inputs<3>, N> assets;
    for (std::size_t i = 0; i < N; ++i) {
        data[i] = bars(40 + 7 * i, 100 * N + i);
        assets[i] = {common::Slice(data[i].high), common::Slice(data[i].low), common::Slice(data[i].close)};
    }
    const bool both[] = {true, true};
    const common::OptionalOutputs sel{std::span<const bool>(both)};
    auto lanes = by_asset::willr::indicator_by_assets<N>(assets, check::opt(period), sel);
    REQUIRE(lanes);
    for (std::size_t i = 0; i < N; ++i) {
        auto single = willr::indicator(assets[i], check::opt(period), sel);
        REQUIRE(single);
        const auto& got = lanes.value().first[i];
        const auto& want = single.value().first;
        REQUIRE(got.size() == want.size());
        for (std::size_t o = 0; o < got.size(); ++o) CHECK(check::same_bits_all(got[o], want[o]));
        const willr::IndicatorState& s = lanes.value().second[i];
        const willr::IndicatorState& w = single.value().second;
        CHECK_BITS(s.state.min_state.min, w.state.min_state.min);
        CHECK_EQ(s.state.min_state.trail, w.state.min_state.trail);
        CHECK_BITS(s.state.max_state.max, w.state.max_state.max);
        CHECK_EQ(s.state.max_state.trail, w.state.max_state.trail);
        CHECK_EQ(json::to_json(s), json::to_json(w));
    }
}

}  // namespace

TEST(willr_lanes_keep_each_series_to_itself) {
    for (double p : {1.0, 3.0, 5.0, 14.0, 30.0}) {
        each_series_its_own<2>(p);
        each_series_its_own<4>(p);
        each_series_its_own<8>(p);
        each_series_its_own<16>(p);
    }
}
