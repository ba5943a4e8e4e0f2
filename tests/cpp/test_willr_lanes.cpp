// The multi-series path of Williams %R keeps every series to itself: at
// every width, series i's outputs (the optional extremes included) and
// returned state are exactly its single-series call's, its state's extremes
// and trails bit for bit, whatever the other series hold. Williams %R and
// the Donchian channel continued bar by bar (on their windows' candidates)
// give what their searching loops give, NaN and zeros included.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>

#include "check.hpp"
#include "indicators/donchianchannel/donchianchannel.hpp"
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

namespace {

// Bars with NaN and zeros of both signs here and there among the highs and
// lows: windows the candidates answer for and windows the search decides.
Bars marked_bars(std::size_t n, std::uint64_t seed) {
    Bars b = bars(n, seed);
    const double marks[] = {std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0};
    for (std::size_t i = 45; i < n; i += 29 + (i / 300) * 500) (i % 2 ? b.high : b.low)[i] = marks[(i / 29) % 3];
    return b;
}

common::Inputs<3> hlc(const Bars& b, std::size_t from, std::size_t to) {
    const auto part = [&](const Series& x) { return common::Slice(x.data() + from, to - from); };
    return {part(b.high), part(b.low), part(b.close)};
}

// The kept window followed by the bars from `from` on.
Series joined(std::span<const double> kept, const Series& x, std::size_t from) {
    Series j(kept.begin(), kept.end());
    j.insert(j.end(), x.begin() + static_cast<std::ptrdiff_t>(from), x.end());
    return j;
}

void willr_one_bar(const Bars& b, std::uint64_t p, std::size_t cut) {
    const bool both[] = {true, true};
    const common::OptionalOutputs sel{std::span<const bool>(both)};
    auto head = willr::indicator(hlc(b, 0, cut), check::opt(static_cast<double>(p)), sel);
    REQUIRE(head);
    willr::IndicatorState st = head.value().second;
    const std::size_t steps = b.close.size() - cut;
    // The searching loop over the kept windows and the rest as one run.
    const Series h = joined(st.high.values(), b.high, cut), l = joined(st.low.values(), b.low, cut);
    willr::State ref = st.state;
    Series want(steps), want_min(steps), want_max(steps);
    willr::advance(h.data() + 1, l.data() + 1, b.close.data() + cut, steps, p, ref, want.data(), want_min.data(),
                   want_max.data());
    Series got, got_min, got_max;
    for (std::size_t i = cut; i < b.close.size(); ++i) {
        auto o = st.batch_indicator(hlc(b, i, i + 1), sel);
        REQUIRE(o);
        got.push_back(o.value()[0][0]);
        got_min.push_back(o.value()[1][0]);
        got_max.push_back(o.value()[2][0]);
    }
    CHECK(check::same_bits_all(got, want));
    CHECK(check::same_bits_all(got_min, want_min));
    CHECK(check::same_bits_all(got_max, want_max));
    CHECK(check::same_bits_all(Series{st.state.min_state.min, st.state.max_state.max},
                               Series{ref.min_state.min, ref.max_state.max}));
    CHECK_EQ(st.state.min_state.trail, ref.min_state.trail);
    CHECK_EQ(st.state.max_state.trail, ref.max_state.trail);
}

void donchian_one_bar(const Bars& b, std::uint64_t p, std::size_t cut) {
    const common::Inputs<2> head_in{common::Slice(b.high.data(), cut), common::Slice(b.low.data(), cut)};
    auto head = donchianchannel::indicator(head_in, check::opt(static_cast<double>(p)));
    REQUIRE(head);
    donchianchannel::IndicatorState st = head.value().second;
    const std::size_t steps = b.close.size() - cut;
    const Series h = joined(st.high.values(), b.high, cut), l = joined(st.low.values(), b.low, cut);
    donchianchannel::State ref = st.state;
    Series lower(steps), middle(steps), upper(steps);
    donchianchannel::cycle(h.data(), l.data(), steps, p, ref, lower.data(), middle.data(), upper.data());
    Series got_lower, got_middle, got_upper;
    for (std::size_t i = cut; i < b.close.size(); ++i) {
        auto o = st.batch_indicator({common::Slice(b.high.data() + i, 1), common::Slice(b.low.data() + i, 1)});
        REQUIRE(o);
        got_lower.push_back(o.value()[0][0]);
        got_middle.push_back(o.value()[1][0]);
        got_upper.push_back(o.value()[2][0]);
    }
    CHECK(check::same_bits_all(got_lower, lower));
    CHECK(check::same_bits_all(got_middle, middle));
    CHECK(check::same_bits_all(got_upper, upper));
    CHECK_EQ(st.state.min_state.trail, ref.min_state.trail);
    CHECK_EQ(st.state.max_state.trail, ref.max_state.trail);
}

}  // namespace

TEST(willr_and_donchian_one_bar_continuations_equal_the_searching_loops) {
    // Short windows search, long ones (from candidates_from) follow their
    // candidates.
    const std::uint64_t from = kernels::window_extremum::candidates_from;
    for (std::uint64_t p : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{14}, std::uint64_t{70}, from, from + 9}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            const Bars b = marked_bars(3 * p + 400, seed * 10 + p);
            for (std::size_t cut : {static_cast<std::size_t>(p) + 4, static_cast<std::size_t>(p) + 150}) {
                willr_one_bar(b, p, cut);
                donchian_one_bar(b, p, cut);
            }
        }
    }
}
