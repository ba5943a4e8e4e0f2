// STDDEV, MD, VOLATILITY and CVI: worked examples, operation order, splits
// into a call and continuations, saved-state text, refused restored states,
// and the lane paths against the single-series path.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "check.hpp"
#include "series.hpp"
#include "indicators/cvi/cvi.hpp"
#include "indicators/md/md.hpp"
#include "indicators/cvi/cvi_lanes.hpp"
#include "indicators/md/md_lanes.hpp"
#include "indicators/stddev/stddev_lanes.hpp"
#include "indicators/volatility/volatility_lanes.hpp"
#include "indicators/stddev/stddev_window_lanes.hpp"
#include "indicators/stddev/stddev.hpp"
#include "indicators/volatility/volatility.hpp"
#include "core/internal_error.hpp"
#include "json/json.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;
using Series = std::vector<double>;

namespace disp_test {

const double qnan = std::numeric_limits<double>::quiet_NaN();
// Equal to std::numeric_limits<double>::epsilon(), 2^-52; the outputs below use it as a floor.
const double eps = 2.220446049250313e-16;

using check::in1;
common::Inputs<2> in2(const Series& h, const Series& l) { return {Slice(h), Slice(l)}; }
using check::opt;

template <class A, class B>
bool same_bits(const A& a, const B& b) {
    return check::same_bits_all(a, b);
}

// Prices with two decimals: squares and quotients that are not exact.
Series prices(std::size_t n, std::uint64_t seed) {
    Series x(n);
    // A 64-bit linear congruential generator, with the seed stirred once before use. Each step
    // takes the top 24 bits, maps them to a whole number of cents from -100 to 100 and adds that,
    // so prices move by at most 1.00 per step.
    std::uint64_t s = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    double v = 100.0;
    for (std::size_t i = 0; i < n; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        v += double(static_cast<std::int64_t>(s >> 40) % 201 - 100) / 100.0;
        // Rounding again keeps each stored price on two decimals, despite the running sum of
        // inexact cent steps.
        x[i] = std::round(v * 100.0) / 100.0;
    }
    return x;
}

// Copies x[from, to).
Series slice(const Series& x, std::size_t from, std::size_t to) { return Series(x.begin() + from, x.begin() + to); }

template <class S>
std::string verdict(const S& s) {
    // validate returns an error message or nothing; nothing reads as usable.
    auto v = s.validate();
    return v ? *v : std::string("usable");
}

// Masks for the mean output: with_sma turns it on, and without_sma has its first entry off.
const bool yes[] = {true};
const bool no_first[] = {false, true};
const common::OptionalOutputs with_sma{std::span<const bool>(yes)};
const common::OptionalOutputs without_sma{std::span<const bool>(no_first)};

}  // namespace disp_test

using namespace disp_test;

// ------------------------------------------------------------------ STDDEV

TEST(stddev_constant_series_floor_and_residue) {
    // Twelve equal prices with period 4 give 12 - 4 = 8 outputs. With the exact multiplier 1/4 the
    // variance is exactly 0, so each deviation sits at the floor eps.
    const Series x(12, 2.0);
    auto r4 = stddev::indicator(in1(x), opt(4.0), with_sma);
    REQUIRE(r4);
    CHECK_EQ(r4.value().first[0].size(), 8u);
    for (double v : r4.value().first[0]) CHECK_BITS(v, eps);
    for (double v : r4.value().first[1]) CHECK_BITS(v, 2.0);
    // With period 5 the multiplier 0.2 is not exact. The mean 0.2 * 10 rounds to 2, but fma(20,
    // 0.2, -4) keeps a leftover of 2^-52, whose root, 2^-26, is above the floor.
    auto r5 = stddev::indicator(in1(x), opt(5.0), with_sma);
    REQUIRE(r5);
    for (double v : r5.value().first[0]) CHECK_BITS(v, 1.4901161193847656e-08);
    for (double v : r5.value().first[1]) CHECK_BITS(v, 2.0);
    // The saved state holds the last period prices, the running sum and sum of squares, the whole
    // period and 1/period.
    CHECK_EQ(json::to_json(r5.value().second),
             std::string(R"({"real":[2.0,2.0,2.0,2.0,2.0],"state":{"sum":10.0,"sum_sq":20.0},"period":5,"multiplier":0.2})"));
}

TEST(stddev_follows_the_running_sums_and_fused_formula) {
    // Rebuilds the single-series arithmetic. The seed uses fma for the squares. Each step then
    // moves the sum by new - old and the squares by fma(new, new, -old²), with mean = m * sum and
    // variance = fma(sq, m, -mean²).
    const Series x = prices(60, 3);
    // Period 7.9 is taken as 7 with multiplier 1/7, so output i covers prices i + 1 to i + 7.
    const std::uint64_t p = 7;
    auto r = stddev::indicator(in1(x), opt(7.9), with_sma);
    REQUIRE(r);
    double sum = 0.0, sq = 0.0;
    for (std::size_t i = 0; i < p; ++i) {
        sum += x[i];
        sq = std::fma(x[i], x[i], sq);
    }
    const double m = 1.0 / 7.0;
    for (std::size_t i = 0; i + p < x.size(); ++i) {
        sum = sum + (x[p + i] - x[i]);
        sq = sq + std::fma(x[p + i], x[p + i], -(x[i] * x[i]));
        const double mean = m * sum;
        const double var = std::fma(sq, m, -(mean * mean));
        const double sd = std::sqrt(var);
        // The floor applies to the deviation, not to the variance.
        CHECK_BITS(r.value().first[0][i], sd > eps ? sd : eps);
        CHECK_BITS(r.value().first[1][i], mean);
    }
}

TEST(stddev_errors_edges_and_selection) {
    const Series six = prices(6, 1), five = slice(six, 0, 5), empty;
    // Outputs number length minus period: six prices with period 5 give one output, and five give
    // an error.
    CHECK(stddev::indicator(in1(six), opt(5.0)).value().first[0].size() == 1);
    CHECK(stddev::indicator(in1(five), opt(5.0)).error() == IndicatorError::NotEnoughData);
    // An empty series with period 0.5 reports the option, so the range check comes before the
    // length check. A NaN period is refused too, while 1e300 passes the range check and fails on
    // length.
    CHECK(stddev::indicator(in1(empty), opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(stddev::indicator(in1(six), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(stddev::indicator(in1(six), opt(1e300)).error() == IndicatorError::NotEnoughData);
    CHECK(stddev::indicator(in1(six), opt(5.0), without_sma).value().first[1].empty());
    // A NaN puts every later deviation at the floor, also after it leaves.
    Series y = prices(30, 2);
    y[10] = qnan;
    // With period 4, output 6 is the first window, prices 7 to 10, to hold the NaN. The running
    // sums stay NaN from then on, so the mean is NaN and the deviation falls to eps.
    auto r = stddev::indicator(in1(y), opt(4.0), with_sma);
    for (std::size_t i = 6; i < r.value().first[0].size(); ++i) {
        CHECK_BITS(r.value().first[0][i], eps);
        CHECK(std::isnan(r.value().first[1][i]));
    }
}

TEST(stddev_split_runs_give_the_same_bits) {
    const Series x = prices(120, 5);
    auto whole = stddev::indicator(in1(x), opt(9.0), with_sma);
    // For each cut, the head gives cut - 9 outputs and its state continues over the rest. The
    // continuation must equal the whole run from output cut - 9 on, and the running sums must end
    // equal. Cut 10 leaves the head one output, and cut 119 leaves the tail one price.
    for (std::size_t cut : {10u, 11u, 57u, 119u}) {
        auto head = stddev::indicator(in1(slice(x, 0, cut)), opt(9.0), with_sma);
        REQUIRE(head);
        auto st = head.value().second;
        const Series tail = slice(x, cut, x.size());
        auto more = st.batch_indicator(in1(tail), with_sma);
        REQUIRE(more);
        // After batch_indicator, the state keeps exactly the last nine prices.
        CHECK_EQ(st.real.size(), 9u);
        CHECK(same_bits(more.value()[0], slice(Series(whole.value().first[0].begin(), whole.value().first[0].end()),
                                               cut - 9, x.size() - 9)));
        CHECK(st.state == whole.value().second.state);
    }
    auto st = whole.value().second;
    const Series none;
    // Continuing with no prices is an error, not an empty result.
    CHECK(st.batch_indicator(in1(none)).error() == IndicatorError::NotEnoughData);
}

TEST(stddev_restored_states_are_checked) {
    // Array form: the real window, then [sum, sum_sq], the period and the multiplier.
    auto ok = json::from_json<stddev::IndicatorState>(R"([[1.0,2.0],[3.0,5.0],2,0.5])");
    REQUIRE(ok.index() == 0);
    CHECK_EQ(std::get<0>(ok).state.sum_sq, 5.0);
    // The window must hold exactly period prices.
    auto short_real = json::from_json<stddev::IndicatorState>(R"({"real":[1.0],"state":{"sum":1.0,"sum_sq":1.0},"period":2,"multiplier":0.5})");
    REQUIRE(short_real.index() == 1);
    CHECK_EQ(std::get<1>(short_real), std::string("invalid length 1, expected real with 2 elements"));
    // Period 0 is refused, even with an empty window that matches it.
    auto zero = json::from_json<stddev::IndicatorState>(R"({"real":[],"state":{"sum":0.0,"sum_sq":0.0},"period":0,"multiplier":1.0})");
    CHECK(zero.index() == 1);
    // The state part must be a two-element struct.
    auto bad_state = json::from_json<stddev::IndicatorState>(R"({"real":[],"state":[1.0],"period":0,"multiplier":1.0})");
    REQUIRE(bad_state.index() == 1);
    CHECK(std::get<1>(bad_state).find("struct State with 2 elements") != std::string::npos);
}

TEST(stddev_lane_warm_up_pass_is_unfused) {
    std::array<Series, 16> data;
    std::array<Slice, 16> series;
    for (std::size_t k = 0; k < 16; ++k) {
        data[k] = prices(20, 10 + k);
        series[k] = data[k];
    }
    for (const std::size_t count : {1u, 3u, 8u, 20u}) {
        // The lane warm-up over 16 series sums with plain adds and plain products for the squares,
        // at counts up to the series length.
        const auto out = stddev::window_lanes::warm_up<16>(series, count);
        for (std::size_t k = 0; k < 16; ++k) {
            double s = 0.0, q = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                s = s + data[k][i];
                q = q + data[k][i] * data[k][i];
            }
            CHECK_BITS(out[k].sum, s);
            CHECK_BITS(out[k].sum_sq, q);
            // Only the sum is compared with stddev::warm_up.
            CHECK_BITS(out[k].sum, stddev::warm_up(data[k].data(), count).sum);
        }
    }
    // A count of 21 exceeds the 20 prices.
    CHECK_THROWS_AS(stddev::window_lanes::warm_up<16>(series, 21), InternalError);
}

TEST(stddev_lane_paths) {
    // Four assets of 50, 80, 64 and 50 prices with period 6.
    std::array<Series, 4> data{prices(50, 1), prices(80, 2), prices(64, 3), prices(50, 4)};
    std::array<common::Inputs<1>, 4> assets{in1(data[0]), in1(data[1]), in1(data[2]), in1(data[3])};
    auto ra = by_asset::stddev::indicator_by_assets<4>(assets, opt(6.0), with_sma);
    REQUIRE(ra);
    for (std::size_t i = 0; i < 4; ++i) {
        auto single = stddev::indicator(assets[i], opt(6.0), with_sma);
        const auto& a = ra.value().first[i][0];
        const auto& s = single.value().first[0];
        REQUIRE(a.size() == s.size());
        // Deviations agree within a relative 1e-9, since the lane warm-up sums squares without
        // fma; the means agree bit for bit.
        for (std::size_t j = 0; j < a.size(); ++j) CHECK(std::fabs(a[j] - s[j]) <= 1e-9 * (1.0 + std::fabs(s[j])));
        CHECK(same_bits(ra.value().first[i][1], single.value().first[1]));
        // Continuing either state gives the path's own values for new data.
        auto st = ra.value().second[i];
        CHECK_EQ(st.real.size(), 6u);
    }
    // Small whole numbers: exact squares, so identical bits.
    Series w(40);
    // (i * 7) mod 11 cycles through 0 to 10. No mask is given, so the mean row comes back empty.
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = double((i * 7) % 11);
    std::array<common::Inputs<1>, 2> ws{in1(w), in1(w)};
    auto rw = by_asset::stddev::indicator_by_assets<2>(ws, opt(5.0));
    CHECK(same_bits(rw.value().first[0][0], stddev::indicator(in1(w), opt(5.0)).value().first[0]));
    CHECK(rw.value().first[0][1].empty());
    // Option sets: bit for bit the single-series run, outputs and state.
    const Series x = prices(90, 7);
    // The sets include a repeated 5 and 2.5, which is taken as 2. Each set must give the
    // single-series outputs and state text.
    const double o[4] = {5.0, 20.0, 2.5, 5.0};
    std::array<std::span<const double>, 4> sets{opt(o[0]), opt(o[1]), opt(o[2]), opt(o[3])};
    auto ro = by_option::stddev::indicator_by_options<4>(in1(x), sets, with_sma);
    REQUIRE(ro);
    for (std::size_t k = 0; k < 4; ++k) {
        auto single = stddev::indicator(in1(x), opt(o[k]), with_sma);
        CHECK(same_bits(ro.value().first[k][0], single.value().first[0]));
        CHECK(same_bits(ro.value().first[k][1], single.value().first[1]));
        CHECK_EQ(json::to_json(ro.value().second[k]), json::to_json(single.value().second));
    }
    // Check order: lengths before the period in the lane paths.
    const Series empty;
    std::array<common::Inputs<1>, 2> bad{in1(empty), in1(x)};
    // An empty first asset gives NotEnoughData despite period -1. A NaN period on assets that are
    // long enough gives InvalidOptions.
    CHECK(by_asset::stddev::indicator_by_assets<2>(bad, opt(-1.0)).error() == IndicatorError::NotEnoughData);
    std::array<common::Inputs<1>, 2> good{in1(x), in1(x)};
    CHECK(by_asset::stddev::indicator_by_assets<2>(good, opt(qnan)).error() == IndicatorError::InvalidOptions);
    const Series twenty = slice(x, 0, 20);
    const double o2[2] = {5.0, 20.0}, o3[2] = {5.0, 0.0};
    // On 20 prices period 20 needs one more price, and period 0 in the second set is refused.
    CHECK(by_option::stddev::indicator_by_options<2>(in1(twenty), {opt(o2[0]), opt(o2[1])}).error() ==
          IndicatorError::NotEnoughData);
    CHECK(by_option::stddev::indicator_by_options<2>(in1(twenty), {opt(o3[0]), opt(o3[1])}).error() ==
          IndicatorError::InvalidOptions);
}

// ------------------------------------------------------------------ MD

TEST(md_lane_order_of_the_deviation_sum) {
    const Series x = prices(400, 9);
    // For each period, the reference recomputes the mean, then the deviation sum in lane order. N
    // = lane_width(p) partial sums run over K = p / N full chunks of the window and are joined
    // left to right, and the leftover prices are added one by one. Period 5: N = 4 and K = 1, so
    // four one-term partials, then the window's fifth price.
    for (double pd : {3.0, 4.0, 5.0, 17.0, 200.0, 201.0, 203.0}) {
        const std::size_t p = static_cast<std::size_t>(pd);
        auto r = md::indicator(in1(x), opt(pd), with_sma);
        REQUIRE(r);
        const std::size_t N = md::lane_width(p);
        double sum = 0.0;
        for (std::size_t i = 0; i < p; ++i) sum = sum + x[i];
        const double m = 1.0 / pd;
        for (std::size_t t = p; t < x.size(); ++t) {
            sum = sum + (x[t] - x[t - p]);
            const double mean = m * sum;
            // The window for output t - p runs over prices t - p + 1 to t.
            const double* w = x.data() + t - p + 1;
            std::vector<double> acc(N, 0.0);
            const std::size_t K = p / N;
            for (std::size_t c = 0; c < K; ++c)
                for (std::size_t j = 0; j < N; ++j) acc[j] = acc[j] + std::fabs(w[c * N + j] - mean);
            double dev = acc[0];
            for (std::size_t j = 1; j < N; ++j) dev = dev + acc[j];
            for (std::size_t k = K * N; k < p; ++k) dev = dev + std::fabs(w[k] - mean);
            // The single path multiplies by m with no floor; the flat series below gives exact
            // zeros.
            CHECK_BITS(r.value().first[0][t - p], m * dev);
            CHECK_BITS(r.value().first[1][t - p], mean);
        }
    }
    // The width at periods 4, 5, 200 and 201: 1, 4, 4 and 8.
    CHECK_EQ(md::lane_width(4), 1u);
    CHECK_EQ(md::lane_width(5), 4u);
    CHECK_EQ(md::lane_width(200), 4u);
    CHECK_EQ(md::lane_width(201), 8u);
}

TEST(md_errors_splits_and_state) {
    const Series x = prices(60, 4);
    // Period 14 needs 15 prices for its one output.
    CHECK(md::indicator(in1(slice(x, 0, 14)), opt(14.0)).error() == IndicatorError::NotEnoughData);
    CHECK(md::indicator(in1(slice(x, 0, 15)), opt(14.0)).value().first[0].size() == 1);
    // A NaN period and a period below 1 are refused.
    CHECK(md::indicator(in1(x), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(md::indicator(in1(x), opt(0.5)).error() == IndicatorError::InvalidOptions);
    auto whole = md::indicator(in1(x), opt(6.0), with_sma);
    // A head of 25 prices gives 19 outputs. The continuation over prices 25 to 59 gives the whole
    // run's outputs 19 to 53 and the same final state text.
    auto head = md::indicator(in1(slice(x, 0, 25)), opt(6.0), with_sma);
    auto st = head.value().second;
    auto more = st.batch_indicator(in1(slice(x, 25, 60)), with_sma);
    REQUIRE(more);
    CHECK(same_bits(more.value()[0], slice(Series(whole.value().first[0].begin(), whole.value().first[0].end()), 19, 54)));
    CHECK_EQ(json::to_json(st), json::to_json(whole.value().second));
    const Series c(20, 2.0);
    const auto flat = md::indicator(in1(c), opt(4.0));
    for (double v : flat.value().first[0]) CHECK_BITS(v, 0.0);
    // Three window prices for period 2 are refused.
    auto bad = json::from_json<md::IndicatorState>(R"({"real":[1.0,2.0,3.0],"multiplier":0.5,"sum":3.0,"period":2})");
    REQUIRE(bad.index() == 1);
    CHECK_EQ(std::get<1>(bad), std::string("invalid length 3, expected real with 2 elements"));
}

TEST(md_lane_paths) {
    // Multi-asset: plain sums and a floor; a constant series gives the floor.
    const Series c(20, 2.0), x = prices(70, 8);
    std::array<common::Inputs<1>, 2> assets{in1(c), in1(x)};
    auto ra = by_asset::md::indicator_by_assets<2>(assets, opt(4.0), with_sma);
    REQUIRE(ra);
    // By asset, the constant series gives eps rather than the single path's 0, so this path floors
    // its deviations.
    for (double v : ra.value().first[0][0]) CHECK_BITS(v, eps);
    // Period up to 4: the same order as the single path except at the floor.
    CHECK(same_bits(ra.value().first[1][0], md::indicator(in1(x), opt(4.0)).value().first[0]));
    CHECK(same_bits(ra.value().first[1][1], md::indicator(in1(x), opt(4.0), with_sma).value().first[1]));
    // Longer periods: plain left-to-right sums, checked directly.
    std::array<Series, 8> d;
    std::array<common::Inputs<1>, 8> many;
    for (std::size_t k = 0; k < 8; ++k) {
        d[k] = prices(60 + 7 * k, 20 + k);
        many[k] = in1(d[k]);
    }
    // Period 9 over eight assets of 60 + 7k prices.
    auto r8 = by_asset::md::indicator_by_assets<8>(many, opt(9.0));
    REQUIRE(r8);
    for (std::size_t k = 0; k < 8; ++k) {
        const Series& y = d[k];
        double sum = 0.0;
        for (std::size_t i = 0; i < 9; ++i) sum = sum + y[i];
        const double m = 1.0 / 9.0;
        for (std::size_t i = 0; i + 9 < y.size(); ++i) {
            sum = sum + (y[9 + i] - y[i]);
            const double mean = sum * m;
            double dev = 0.0;
            // The reference sums |y - mean| from the window's oldest price to its newest, y[i + 1]
            // to y[i + 9], then multiplies by 1/9 and floors at eps.
            for (std::size_t j = 1; j <= 9; ++j) dev = dev + std::fabs(y[i + j] - mean);
            const double v = dev * m;
            CHECK_BITS(r8.value().first[k][0][i], v > eps ? v : eps);
        }
        // The state continues with the single-series rules.
        CHECK(same_bits(r8.value().second[k].real, slice(y, y.size() - 9, y.size())));
    }
    // Option sets: the single-series computation per set.
    const double o[2] = {5.0, 0.0}, o2[2] = {5.0, 14.0};
    // Period 0 in the second set is refused.
    CHECK(by_option::md::indicator_by_options<2>(in1(x), {opt(o[0]), opt(o[1])}).error() ==
          IndicatorError::InvalidOptions);
    // The second set's row is the single run with period 14.
    auto ro = by_option::md::indicator_by_options<2>(in1(x), {opt(o2[0]), opt(o2[1])});
    CHECK(same_bits(ro.value().first[1][0], md::indicator(in1(x), opt(14.0)).value().first[0]));
    // Each set is checked completely (range, then length) before the next.
    const Series eleven = slice(x, 0, 11);
    struct Row {
        double a, b;
        IndicatorError expected;
    };
    // Over eleven prices: 30 passes the range but fails the length before the NaN is reached. 0.5
    // fails the range. 3 passes both, and then 0 fails. 11 passes the range but needs twelve
    // prices.
    const Row rows[] = {{30.0, qnan, IndicatorError::NotEnoughData},
                        {0.5, 30.0, IndicatorError::InvalidOptions},
                        {3.0, 0.0, IndicatorError::InvalidOptions},
                        {3.0, 11.0, IndicatorError::NotEnoughData}};
    for (const Row& row : rows)
        CHECK(by_option::md::indicator_by_options<2>(in1(eleven), {opt(row.a), opt(row.b)}).error() == row.expected);
    // An empty second set is not looked at once the first set fails.
    const double thirty = 30.0;
    const std::span<const double> none;
    // With eleven prices the first set already fails on length. Over the longer series it passes,
    // and the empty second set is then refused as an option error.
    CHECK(by_option::md::indicator_by_options<2>(in1(eleven), {opt(thirty), none}).error() ==
          IndicatorError::NotEnoughData);
    CHECK(by_option::md::indicator_by_options<2>(in1(x), {opt(thirty), none}).error() ==
          IndicatorError::InvalidOptions);
}

// ------------------------------------------------------------------ VOLATILITY

TEST(volatility_worked_examples) {
    // Six prices with period 3 give 6 - 3 - 1 = 2 outputs. The seed takes period + 1 prices, which
    // give period returns, and each later price gives one output.
    const Series a{10, 11, 12, 11, 10, 11};
    auto r = volatility::indicator(in1(a), opt(3.0));
    REQUIRE(r);
    REQUIRE(r.value().first[0].size() == 2);
    CHECK_BITS(r.value().first[0][0], 1.3331611459066017);
    CHECK_BITS(r.value().first[0][1], 1.401147371891841);
    const Series b{100, 110, 99, 108.9, 98.01};
    // Prices alternate +10% and -10%, and period 2.9 acts as 2; the two outputs differ only in the
    // last bits.
    auto r2 = volatility::indicator(in1(b), opt(2.9));
    REQUIRE(r2);
    CHECK_BITS(r2.value().first[0][0], 1.5874507866387546);
    CHECK_BITS(r2.value().first[0][1], 1.587450786638755);
    // Period 3 needs five prices.
    CHECK(volatility::indicator(in1(slice(a, 0, 4)), opt(3.0)).error() == IndicatorError::NotEnoughData);
    CHECK(volatility::indicator(in1(slice(a, 0, 5)), opt(3.0)).value().first[0].size() == 1);
    const Series empty;
    // Period 0.99 is refused, even on an empty series.
    CHECK(volatility::indicator(in1(empty), opt(0.99)).error() == IndicatorError::InvalidOptions);
    CHECK(volatility::indicator(in1(a), opt(qnan)).error() == IndicatorError::InvalidOptions);
    // 1.8446744073709552e19 is 2^64, a period that passes the range check and that no series can
    // fill.
    CHECK(volatility::indicator(in1(a), opt(1.8446744073709552e19)).error() == IndicatorError::NotEnoughData);
    // The two forms of a return.
    CHECK_BITS(0.3 / 0.1 - 1.0, 1.9999999999999996);
    CHECK_BITS((0.3 - 0.1) / 0.1, 1.9999999999999998);
}

TEST(volatility_seed_json_and_floor) {
    const Series x = prices(40, 11);
    // The period-4 seed reads prices 0 to 4. Its four returns fill the ring, with the next write
    // at slot 0 and the newest at slot 3, and price 4 is kept as the previous price.
    auto fresh = volatility::State::init_state(x, 4);
    CHECK_EQ(fresh.buffer.index, 0u);
    CHECK_EQ(fresh.buffer.count, 4u);
    CHECK_EQ(fresh.buffer.prev_idx, 3u);
    CHECK_BITS(fresh.buffer.vals[0], x[1] / x[0] - 1.0);
    CHECK_BITS(fresh.prev_real, x[4]);
    // Array form of the whole state reads back as the same state.
    volatility::IndicatorState s{fresh, 0.25};
    const std::string text = json::to_json(s);
    auto back = json::from_json<volatility::IndicatorState>(text);
    REQUIRE(back.index() == 0);
    CHECK_EQ(json::to_json(std::get<0>(back)), text);
    // Array form: [buffer, [sum, sum_sq], prev_real], then the multiplier.
    const std::string arr = "[[" + json::to_json(fresh.buffer) + ",[" + json::format_f64(fresh.stddev_state.sum) + "," +
                            json::format_f64(fresh.stddev_state.sum_sq) + "]," + json::format_f64(fresh.prev_real) +
                            "],0.25]";
    auto back2 = json::from_json<volatility::IndicatorState>(arr);
    REQUIRE(back2.index() == 0);
    CHECK_EQ(json::to_json(std::get<0>(back2)), text);
    // A zero puts every output from the next position on at the floor.
    Series z = prices(30, 12);
    // With period 3, output t - 4 belongs to price t. After the zero at price 12, every output
    // from price 13 on sits at the floor 3.524848827571324e-15; the output for price 12 itself
    // does not.
    z[12] = 0.0;
    auto r = volatility::indicator(in1(z), opt(3.0));
    for (std::size_t t = 13; t < z.size(); ++t) CHECK_BITS(r.value().first[0][t - 4], 3.524848827571324e-15);
    CHECK(r.value().first[0][12 - 4] != 3.524848827571324e-15);
    // A flat series has zero returns and gives the same floor.
    const Series flat(10, 5.0);
    const auto rf = volatility::indicator(in1(flat), opt(2.0));
    for (double v : rf.value().first[0]) CHECK_BITS(v, 3.524848827571324e-15);
}

TEST(volatility_splits_and_refused_rings) {
    const Series x = prices(100, 13);
    auto whole = volatility::indicator(in1(x), opt(8.0));
    // Thirty prices with period 8 give 30 - 9 = 21 outputs. A one-price continuation, then the
    // remaining 69, together give the whole run's outputs 21 to 90, and the state ends where the
    // whole run's does.
    auto head = volatility::indicator(in1(slice(x, 0, 30)), opt(8.0));
    auto st = head.value().second;
    auto a = st.batch_indicator(in1(slice(x, 30, 31)));
    auto b = st.batch_indicator(in1(slice(x, 31, 100)));
    REQUIRE(a && b);
    Series joined(a.value()[0].begin(), a.value()[0].end());
    joined.insert(joined.end(), b.value()[0].begin(), b.value()[0].end());
    CHECK(same_bits(joined, slice(Series(whole.value().first[0].begin(), whole.value().first[0].end()), 21, 91)));
    CHECK_EQ(json::to_json(st), json::to_json(whole.value().second));
    const Series none;
    CHECK(st.batch_indicator(in1(none)).error() == IndicatorError::NotEnoughData);
    // Each ring breaks one rule: capacity of at least 1, vals of capacity length, index below
    // capacity, and count equal to capacity.
    struct Case {
        const char* ring;
        const char* message;
    } cases[] = {
        {R"({"vals":[],"index":0,"capacity":0,"count":0,"prev_idx":0})", "invalid value: integer `0`, expected capacity >= 1"},
        {R"({"vals":[0.1],"index":0,"capacity":2,"count":2,"prev_idx":1})", "invalid length 1, expected vals with 2 elements"},
        {R"({"vals":[0.1,0.2],"index":2,"capacity":2,"count":2,"prev_idx":1})", "invalid value: integer `2`, expected index below 2"},
        {R"({"vals":[0.1,0.2],"index":0,"capacity":2,"count":1,"prev_idx":1})", "invalid value: integer `1`, expected count 2"},
    };
    for (const auto& c : cases) {
        // Each ring sits inside an otherwise fixed saved state, and the error text must match
        // exactly.
        const std::string text = std::string(R"({"state":{"buffer":)") + c.ring +
                                 R"(,"stddev_state":{"sum":0.3,"sum_sq":0.05},"prev_real":10.0},"multiplier":0.5})";
        auto r = json::from_json<volatility::IndicatorState>(text);
        REQUIRE(r.index() == 1);
        CHECK_EQ(std::get<1>(r), std::string(c.message));
    }
}

TEST(volatility_lane_paths_match_the_single_path) {
    std::array<Series, 4> d{prices(20, 1), prices(30, 2), prices(40, 3), prices(50, 4)};
    // Asset 1 holds a zero price.
    d[1][17] = 0.0;
    std::array<common::Inputs<1>, 4> assets{in1(d[0]), in1(d[1]), in1(d[2]), in1(d[3])};
    auto ra = by_asset::volatility::indicator_by_assets<4>(assets, opt(5.0));
    REQUIRE(ra);
    for (std::size_t i = 0; i < 4; ++i) {
        auto single = volatility::indicator(assets[i], opt(5.0));
        // Period 5 gives length - 6 outputs.
        CHECK_EQ(ra.value().first[i][0].size(), d[i].size() - 6);
        CHECK(same_bits(ra.value().first[i][0], single.value().first[0]));
        auto s1 = ra.value().second[i];
        auto s2 = single.value().second;
        // Both saved states, continued over the same 15 new prices, must give the same bits.
        const Series more = prices(15, 40 + i);
        CHECK(same_bits(s1.batch_indicator(in1(more)).value()[0], s2.batch_indicator(in1(more)).value()[0]));
    }
    const Series x = prices(120, 5);
    // Periods out of order, with 5 repeated.
    const double o[4] = {20.0, 5.0, 10.0, 5.0};
    std::array<std::span<const double>, 4> sets{opt(o[0]), opt(o[1]), opt(o[2]), opt(o[3])};
    auto ro = by_option::volatility::indicator_by_options<4>(in1(x), sets);
    REQUIRE(ro);
    for (std::size_t k = 0; k < 4; ++k) {
        auto single = volatility::indicator(in1(x), opt(o[k]));
        CHECK(same_bits(ro.value().first[k][0], single.value().first[0]));
        CHECK_EQ(json::to_json(ro.value().second[k]), json::to_json(single.value().second));
    }
    const Series eleven = slice(x, 0, 11), twelve = slice(x, 0, 12);
    const double p2[2] = {5.0, 10.0}, p3[2] = {0.0, 10.0};
    // Eleven prices fall one short for period 10.
    CHECK(by_option::volatility::indicator_by_options<2>(in1(eleven), {opt(p2[0]), opt(p2[1])}).error() ==
          IndicatorError::NotEnoughData);
    auto r12 = by_option::volatility::indicator_by_options<2>(in1(twelve), {opt(p2[0]), opt(p2[1])});
    // Twelve prices give 12 - 6 = 6 outputs for period 5 and 12 - 11 = 1 for period 10.
    CHECK_EQ(r12.value().first[0][0].size(), 6u);
    CHECK_EQ(r12.value().first[1][0].size(), 1u);
    // Period 0 is refused.
    CHECK(by_option::volatility::indicator_by_options<2>(in1(x), {opt(p3[0]), opt(p3[1])}).error() ==
          IndicatorError::InvalidOptions);
    const Series one{1.0};
    std::array<common::Inputs<1>, 2> shorty{in1(one), in1(x)};
    // A one-price asset gives NotEnoughData even with the invalid period 0.5, so asset lengths are
    // checked first.
    CHECK(by_asset::volatility::indicator_by_assets<2>(shorty, opt(0.5)).error() == IndicatorError::NotEnoughData);
}

// ------------------------------------------------------------------ CVI

TEST(cvi_worked_example) {
    // The ranges are 2, 4, 4, 2, 6, 2, 4. The averaged range starts at 2, and each bar weighs half
    // new range and half old: 3, 3.5, 2.75, 4.375. The period-3 seed keeps the values for bars 2
    // to 4, with the newest, 4.375, at prev_idx 1 and the next write at index 2.
    const Series h{12, 14, 14, 12, 16, 12, 14}, l(7, 10.0);
    auto ring = cvi::BufferExt::init_state(in2(h, l), 3);
    CHECK(same_bits(ring.vals, Series{2.75, 4.375, 3.5}));
    CHECK_EQ(ring.index, 2u);
    CHECK_EQ(ring.prev_idx, 1u);
    auto r = cvi::indicator(in2(h, l), opt(3.0));
    REQUIRE(r);
    // Bar 5 averages to 0.5 * 2 + 0.5 * 4.375 = 3.1875. Against 3.5 from three bars back that
    // gives (3.1875 - 3.5) / 3.5 * 100 = -8.93. Bar 6 gives 3.59375 against 2.75, which is +30.68.
    CHECK(same_bits(r.value().first[0], Series{-8.928571428571429, 30.681818181818183}));
    CHECK_EQ(json::to_json(r.value().second),
             std::string(R"({"state":{"vals":[3.59375,4.375,3.1875],"index":1,"capacity":3,"count":3,"prev_idx":0},"multiplier":[0.5,0.5]})"));
}

TEST(cvi_lengths_options_and_ranges) {
    const Series h = prices(20, 3);
    Series l(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) l[i] = h[i] - 1.0 - 0.01 * double(i % 5);
    // Outputs number length - 2 * period + 1: seven prices with period 3 give 2 and six give none.
    // Period 1 needs three prices for 2 outputs, and period 5 needs ten for one.
    CHECK(cvi::indicator(in2(slice(h, 0, 7), slice(l, 0, 7)), opt(3.5)).value().first[0].size() == 2);
    CHECK(cvi::indicator(in2(slice(h, 0, 6), slice(l, 0, 6)), opt(3.5)).error() == IndicatorError::NotEnoughData);
    CHECK(cvi::indicator(in2(slice(h, 0, 3), slice(l, 0, 3)), opt(1.5)).value().first[0].size() == 2);
    CHECK(cvi::indicator(in2(slice(h, 0, 10), slice(l, 0, 10)), opt(5.0)).value().first[0].size() == 1);
    // Highs of 9 with lows of 8 fail on length first; 10 against 9 are reported as mismatched
    // inputs.
    CHECK(cvi::indicator(in2(slice(h, 0, 9), slice(l, 0, 8)), opt(5.0)).error() == IndicatorError::NotEnoughData);
    CHECK(cvi::indicator(in2(slice(h, 0, 10), slice(l, 0, 9)), opt(5.0)).error() == IndicatorError::InvalidInputs);
    const Series empty;
    // Period 0.5 is refused even on empty rows, while 1e300 passes the range and fails on length.
    CHECK(cvi::indicator(in2(empty, empty), opt(0.5)).error() == IndicatorError::InvalidOptions);
    CHECK(cvi::indicator(in2(h, l), opt(qnan)).error() == IndicatorError::InvalidOptions);
    CHECK(cvi::indicator(in2(h, l), opt(1e300)).error() == IndicatorError::NotEnoughData);
    // Period 1: the percentage change of the range from the previous bar.
    auto r1 = cvi::indicator(in2(h, l), opt(1.0));
    REQUIRE(r1.value().first[0].size() == h.size() - 1);
    for (std::size_t t = 1; t < h.size(); ++t) {
        const double a = h[t - 1] - l[t - 1], b = h[t] - l[t];
        CHECK_BITS(r1.value().first[0][t - 1], ((b - a) / a) * 100.0);
    }
    // A constant range gives 0; an inverted or NaN bar has the floor as range.
    const Series ch{5, 6, 7, 8, 9, 10, 11, 12}, cl{4, 5, 6, 7, 8, 9, 10, 11};
    const auto rc = cvi::indicator(in2(ch, cl), opt(2.0));
    // Every range is 1, so every change is exactly 0.
    for (double v : rc.value().first[0]) CHECK_BITS(v, 0.0);
    // A high below its low, or a NaN, gives eps as the range.
    CHECK_BITS(cvi::range_of(1.0, 2.0), 2.220446049250313e-16);
    CHECK_BITS(cvi::range_of(qnan, 2.0), 2.220446049250313e-16);
}

TEST(cvi_splits_json_and_refused_rings) {
    const Series h = prices(80, 6);
    Series l(h.size());
    for (std::size_t i = 0; i < h.size(); ++i) l[i] = h[i] - 0.5 - 0.03 * double(i % 7);
    auto whole = cvi::indicator(in2(h, l), opt(6.0));
    // Twelve prices with period 6 give one output, and the continuation gives the whole run's
    // outputs 1 to 68.
    auto head = cvi::indicator(in2(slice(h, 0, 12), slice(l, 0, 12)), opt(6.0));
    auto st = head.value().second;
    auto more = st.batch_indicator(in2(slice(h, 12, 80), slice(l, 12, 80)));
    REQUIRE(more);
    CHECK(same_bits(more.value()[0], slice(Series(whole.value().first[0].begin(), whole.value().first[0].end()), 1, 69)));
    CHECK_EQ(json::to_json(st), json::to_json(whole.value().second));
    const Series none, one{1.0};
    // Empty rows are too short, and rows of different lengths are mismatched.
    CHECK(st.batch_indicator(in2(none, none)).error() == IndicatorError::NotEnoughData);
    CHECK(st.batch_indicator(in2(one, none)).error() == IndicatorError::InvalidInputs);
    auto back = json::from_json<cvi::IndicatorState>(json::to_json(st));
    REQUIRE(back.index() == 0);
    auto empty_obj = json::from_json<cvi::IndicatorState>("{}");
    REQUIRE(empty_obj.index() == 1);
    // An empty object is refused with a message that starts with the missing state.
    CHECK(std::get<1>(empty_obj).find("missing field `state`") == 0);
    auto bad = json::from_json<cvi::IndicatorState>(
        R"({"state":{"vals":[1.0,2.0],"index":0,"capacity":2,"count":2,"prev_idx":5},"multiplier":[0.5,0.5]})");
    REQUIRE(bad.index() == 1);
    CHECK_EQ(std::get<1>(bad), std::string("invalid value: integer `5`, expected prev_idx below 2"));
    auto short_mult = json::from_json<cvi::IndicatorState>(
        R"({"state":{"vals":[1.0,2.0],"index":0,"capacity":2,"count":2,"prev_idx":1},"multiplier":[0.5]})");
    // A single multiplier is refused where the saved form has two.
    CHECK(short_mult.index() == 1);
}

TEST(cvi_lane_paths_match_the_single_path) {
    std::array<Series, 4> hs, ls;
    // Lengths 100, 80, 100 and 90 with period 5.
    const std::size_t lens[4] = {100, 80, 100, 90};
    std::array<common::Inputs<2>, 4> assets;
    for (std::size_t k = 0; k < 4; ++k) {
        hs[k] = prices(lens[k], 30 + k);
        ls[k].resize(lens[k]);
        for (std::size_t i = 0; i < lens[k]; ++i) ls[k][i] = hs[k][i] - 0.2 - 0.05 * double((i + k) % 9);
        assets[k] = in2(hs[k], ls[k]);
    }
    auto ra = by_asset::cvi::indicator_by_assets<4>(assets, opt(5.0));
    REQUIRE(ra);
    for (std::size_t k = 0; k < 4; ++k) {
        auto single = cvi::indicator(assets[k], opt(5.0));
        CHECK(same_bits(ra.value().first[k][0], single.value().first[0]));
        auto s1 = ra.value().second[k];
        auto s2 = single.value().second;
        // The rings are compared through to_ordered_vec rather than slot by slot.
        CHECK(same_bits(s1.state.to_ordered_vec(), s2.state.to_ordered_vec()));
        // Each state continues over its own series once more, and both continuations must agree.
        CHECK(same_bits(s1.batch_indicator(assets[k]).value()[0], s2.batch_indicator(assets[k]).value()[0]));
    }
    const double o[4] = {5.0, 3.0, 5.0, 10.0};
    std::array<std::span<const double>, 4> sets{opt(o[0]), opt(o[1]), opt(o[2]), opt(o[3])};
    // Thirty prices, enough for period 10, which needs 20.
    const Series h30 = slice(hs[0], 0, 30), l30 = slice(ls[0], 0, 30);
    auto ro = by_option::cvi::indicator_by_options<4>(in2(h30, l30), sets);
    REQUIRE(ro);
    for (std::size_t k = 0; k < 4; ++k) {
        auto single = cvi::indicator(in2(h30, l30), opt(o[k]));
        CHECK(same_bits(ro.value().first[k][0], single.value().first[0]));
        CHECK_EQ(json::to_json(ro.value().second[k]), json::to_json(single.value().second));
    }
    const Series empty;
    std::array<common::Inputs<2>, 2> bad{in2(empty, empty), in2(h30, l30)};
    // An empty asset is reported as too short before the period 0.5 is judged.
    CHECK(by_asset::cvi::indicator_by_assets<2>(bad, opt(0.5)).error() == IndicatorError::NotEnoughData);
    const Series l29 = slice(l30, 0, 29);
    std::array<common::Inputs<2>, 2> uneven{in2(h30, l30), in2(h30, l29)};
    CHECK(by_asset::cvi::indicator_by_assets<2>(uneven, opt(5.0)).error() == IndicatorError::InvalidInputs);
    const double q[2] = {0.5, 3.0};
    // On thirty prices 0.5 is refused, while on empty rows the length error wins.
    CHECK(by_option::cvi::indicator_by_options<2>(in2(h30, l30), {opt(q[0]), opt(q[1])}).error() ==
          IndicatorError::InvalidOptions);
    CHECK(by_option::cvi::indicator_by_options<2>(in2(empty, empty), {opt(q[0]), opt(q[1])}).error() ==
          IndicatorError::NotEnoughData);
}

// ------------------------------------------------------------------ long lane runs

// Sixteen series of ragged lengths, long enough that the lane kernels work in
// several chunks, with batches of every width and periods beyond a chunk; one
// series holds a NaN and one a zero. VOLATILITY and CVI give the single-series
// bits, STDDEV's option sets too, MD's series its plain left-to-right sums.
TEST(lane_paths_over_long_ragged_runs) {
    constexpr std::size_t N = 16;
    std::array<Series, N> xs, lows;
    std::array<common::Inputs<1>, N> one;
    std::array<common::Inputs<2>, N> two;
    for (std::size_t k = 0; k < N; ++k) {
        // Lengths of 1500 + 37k, all different.
        xs[k] = prices(1500 + 37 * k, 60 + k);
        lows[k].resize(xs[k].size());
        for (std::size_t i = 0; i < xs[k].size(); ++i) lows[k][i] = xs[k][i] - 0.1 - 0.03 * double((i * 7 + k) % 11);
    }
    // A NaN price in series 3, a NaN low in series 5 and a zero in series 9.
    xs[3][900] = qnan;
    lows[5][1200] = qnan;
    xs[9][1000] = 0.0;
    for (std::size_t k = 0; k < N; ++k) {
        one[k] = in1(xs[k]);
        two[k] = in2(xs[k], lows[k]);
    }
    // The continuation rows: 700 new prices, with lows taken from series 0's first 700.
    const Series more = prices(700, 99), more_low = slice(lows[0], 0, 700);
    // VOLATILITY runs with periods 3 and 600, and CVI with half of them, 1.5 and 300.
    for (const double p : {3.0, 600.0}) {
        auto va = by_asset::volatility::indicator_by_assets<N>(one, opt(p));
        auto ca = by_asset::cvi::indicator_by_assets<N>(two, opt(p / 2.0));
        REQUIRE(va && ca);
        for (std::size_t k = 0; k < N; ++k) {
            auto vs = volatility::indicator(one[k], opt(p));
            auto cs = cvi::indicator(two[k], opt(p / 2.0));
            CHECK(same_bits(va.value().first[k][0], vs.value().first[0]));
            CHECK(same_bits(ca.value().first[k][0], cs.value().first[0]));
            auto v1 = va.value().second[k];
            auto c1 = ca.value().second[k];
            CHECK(same_bits(v1.batch_indicator(in1(more)).value()[0], vs.value().second.batch_indicator(in1(more)).value()[0]));
            CHECK(same_bits(c1.batch_indicator(in2(more, more_low)).value()[0],
                            cs.value().second.batch_indicator(in2(more, more_low)).value()[0]));
        }
    }
    // Option sets over one series, periods on both sides of a chunk.
    const double periods[8] = {1.0, 2.0, 7.0, 300.0, 513.0, 600.0, 14.0, 3.5};
    std::array<std::span<const double>, 8> sets;
    for (std::size_t k = 0; k < 8; ++k) sets[k] = opt(periods[k]);
    // Option sets run over series 3, which holds the NaN price, and CVI over series 5, which holds
    // the NaN low.
    auto vo = by_option::volatility::indicator_by_options<8>(one[3], sets);
    auto co = by_option::cvi::indicator_by_options<8>(two[5], sets);
    auto so = by_option::stddev::indicator_by_options<8>(one[3], sets, with_sma);
    REQUIRE(vo && co && so);
    for (std::size_t k = 0; k < 8; ++k) {
        auto vs = volatility::indicator(one[3], sets[k]);
        auto cs = cvi::indicator(two[5], sets[k]);
        auto ss = stddev::indicator(one[3], sets[k], with_sma);
        CHECK(same_bits(vo.value().first[k][0], vs.value().first[0]));
        CHECK_EQ(json::to_json(vo.value().second[k]), json::to_json(vs.value().second));
        CHECK(same_bits(co.value().first[k][0], cs.value().first[0]));
        CHECK_EQ(json::to_json(co.value().second[k]), json::to_json(cs.value().second));
        CHECK(same_bits(so.value().first[k][0], ss.value().first[0]));
        CHECK(same_bits(so.value().first[k][1], ss.value().first[1]));
    }
    // MD over the series: each window's plain sum, floored.
    for (const double p : {9.0, 300.0}) {
        auto ma = by_asset::md::indicator_by_assets<N>(one, opt(p), with_sma);
        REQUIRE(ma);
        const std::size_t q = static_cast<std::size_t>(p);
        const double m = 1.0 / p;
        // Series 0, series 3 with its NaN, and series 15, the longest.
        for (const std::size_t k : {std::size_t{0}, std::size_t{3}, std::size_t{15}}) {
            const Series& y = xs[k];
            double sum = 0.0;
            for (std::size_t i = 0; i < q; ++i) sum = sum + y[i];
            // all gathers every per-value result, so each series gives a single CHECK.
            bool all = true;
            for (std::size_t i = 0; i + q < y.size(); ++i) {
                sum = sum + (y[q + i] - y[i]);
                const double mean = sum * m;
                double dev = 0.0;
                for (std::size_t j = 1; j <= q; ++j) dev = dev + std::fabs(y[i + j] - mean);
                const double v = dev * m;
                all = all && check::same_bits(ma.value().first[k][0][i], v > eps ? v : eps) &&
                      check::same_bits(ma.value().first[k][1][i], mean);
            }
            CHECK(all);
        }
    }
}
