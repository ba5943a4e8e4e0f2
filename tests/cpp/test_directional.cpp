// DM, DI, DX, ADX and ADXR: the move rules, the seeds, the records' JSON
// forms, and the lane paths beside the single-series ones at every scheduler
// width.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "check.hpp"
#include "indicators/adx/adx.hpp"
#include "indicators/adx/adx_lanes.hpp"
#include "indicators/adxr/adxr.hpp"
#include "indicators/adxr/adxr_lanes.hpp"
#include "core/internal_error.hpp"
#include "indicators/di/di.hpp"
#include "indicators/di/di_lanes.hpp"
#include "indicators/dm/dm.hpp"
#include "indicators/dm/dm_lanes.hpp"
#include "indicators/dx/dx.hpp"
#include "indicators/dx/dx_lanes.hpp"
#include "json/json.hpp"
#include "kernels/packs.hpp"
#include "series.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using common::Slice;

namespace directional_test {

using Series = std::vector<double>;
const double qnan = std::numeric_limits<double>::quiet_NaN();
using check::same_bits_all;

struct Bars {
    Series h, l, c;
};
// Bars with low <= high, ties of highs and lows now and then, and a drift.
Bars bars(std::size_t n, double phase) {
    Bars b;
    for (std::size_t i = 0; i < n; ++i) {
        // mid follows a sine plus a drift of 0.01 per bar. half is 0.5 on bars with i % 7 == 3 and
        // otherwise lies between 0.1 and 0.9.
        const double mid = 100.0 + 20.0 * std::sin(0.31 * double(i) + phase) + 0.01 * double(i);
        const double half = i % 7 == 3 ? 0.5 : 0.5 + 0.4 * std::cos(1.7 * double(i) + phase);
        // Rounding to quarters is monotone, so low stays at or below high. It also yields equal
        // highs or lows across bars, and within one bar when half is small.
        b.h.push_back(std::round((mid + half) * 4.0) / 4.0);
        b.l.push_back(std::round((mid - half) * 4.0) / 4.0);
        b.c.push_back(mid + 0.3 * half * std::sin(2.3 * double(i)));
    }
    return b;
}

// Output selection masks for two optional outputs: both on, or the first off and the second on.
const bool both_sel[] = {true, true};
const bool tr_sel[] = {false, true};

}  // namespace directional_test

using namespace directional_test;

TEST(dm_move_rules) {
    struct Case {
        double h, l, ph, pl, up, down;
    };
    // The up move is high minus previous high, and the down move is previous low minus low. A move
    // is kept only when positive and larger than the other, and a tie keeps both. In row four, up
    // 14 - 12.5 = 1.5 beats down 8 - 7 = 1.
    const Case cases[] = {
        {12, 9, 10, 8, 2, 0},     // a rise; the low rose too
        {11, 10, 12, 9, 0, 0},    // inside bar
        {12.5, 8, 13, 10, 0, 2},  // a fall
        {14, 7, 12.5, 8, 1.5, 0}, // both, the larger kept
        {16, 5, 14, 7, 2, 2},     // a tie: both kept
    };
    namespace lp = kernels::lane_packs;
    for (const Case& c : cases) {
        const dm::Moves mv = dm::moves(c.h, c.l, c.ph, c.pl);
        CHECK_BITS(mv.up, c.up);
        CHECK_BITS(mv.down, c.down);
        // Starting both at -1 shows that lane_moves writes each output.
        double up = -1, down = -1;
        dm::lane_moves(c.h, c.l, c.ph, c.pl, up, down);
        CHECK_BITS(up, c.up);
        CHECK_BITS(down, c.down);
        // Every lane of the packs holds the same bar; up is checked in lane 1 and down in lane 0.
        lp::Pack<2> u2, d2;
        dm::lane_moves(lp::broadcast<2>(c.h), lp::broadcast<2>(c.l), lp::broadcast<2>(c.ph), lp::broadcast<2>(c.pl),
                       u2, d2);
        CHECK_BITS(u2[1], c.up);
        CHECK_BITS(d2[0], c.down);
    }
    // A NaN move passes through a single series and never zeroes the other;
    // the lanes count it as 0.
    const dm::Moves mv = dm::moves(qnan, 5, 10, 8);
    CHECK(std::isnan(mv.up));
    CHECK_BITS(mv.down, 3.0);
    double up = -1, down = -1;
    dm::lane_moves(qnan, 5.0, 10.0, 8.0, up, down);
    CHECK_BITS(up, 0.0);
    CHECK_BITS(down, 3.0);
}

TEST(dm_and_di_seeds) {
    // Over bars 1 and 2 the ups are 12 - 10 = 2 and 11 - 12 < 0, and both downs, 8 - 9 and 9 - 10,
    // are negative. The period-3 seed sums these to dmup 2 and dmdown 0, and keeps bar 2's high
    // and low as the previous ones.
    const Series h{10, 12, 11, 13}, l{8, 9, 10, 10}, c{9, 11, 10.5, 12};
    const dm::State s = dm::State::init_state(h, l, 3);
    CHECK_BITS(s.dmup, 2.0);
    CHECK_BITS(s.dmdown, 0.0);
    CHECK_BITS(s.prev_high, 11.0);
    CHECK_BITS(s.prev_low, 10.0);
    // Period 1 adds no move and keeps bar 0 as the previous bar.
    const dm::State one = dm::State::init_state(h, l, 1);
    CHECK_BITS(one.dmup, 0.0);
    CHECK_BITS(one.prev_high, 10.0);
    Series tr(3, -1.0);
    // The ATR seed adds bar 0's range 10 - 8 = 2 to the true ranges of bars 1 and 2: max(12 - 9,
    // |12 - 9|, |9 - 9|) = 3 and max(1, |11 - 11|, |10 - 11|) = 1, giving 6. Only those two true
    // ranges are written, so the third slot keeps its -1.
    const di::State d = di::State::init_state(h, l, c, 3, tr);
    CHECK_BITS(d.atr_state.atr, 2.0 + 3.0 + 1.0);
    CHECK_BITS(d.atr_state.prev_close, 10.5);
    CHECK(tr == (Series{3, 1, -1}));
    const Series empty;
    // An empty high row or a zero period makes the seed throw InternalError.
    CHECK_THROWS_AS(dm::State::init_state(empty, l, 2), InternalError);
    CHECK_THROWS_AS(di::State::init_state(h, l, c, 0, {}), InternalError);
}

TEST(directional_records_json) {
    // The object form names each of the DM state's four fields, then the multiplier.
    const dm::IndicatorState s{dm::State{12.5, 3.25, 101.5, 99.25}, 0.9285714285714286};
    CHECK_EQ(json::to_json(s), std::string(R"({"state":{"dmup":12.5,"dmdown":3.25,"prev_high":101.5,)"
                                           R"("prev_low":99.25},"multiplier":0.9285714285714286})"));
    // The array form lists the DM part's four fields, then the ATR part's atr and prev_close.
    auto arr = json::from_json<di::State>("[[1,2,3,4],[5,6]]");
    REQUIRE(arr.index() == 0);
    const di::State& d = std::get<0>(arr);
    CHECK_BITS(d.di_state.dmup, 1.0);
    CHECK_BITS(d.di_state.prev_low, 4.0);
    CHECK_BITS(d.atr_state.atr, 5.0);
    CHECK_BITS(d.atr_state.prev_close, 6.0);
    // Fields in another order are read, and the unknown period field is passed over.
    auto rev = json::from_json<dm::IndicatorState>(
        R"({"multiplier":0.9,"period":{"a":[1,2]},"state":{"prev_low":4,"prev_high":3,"dmdown":2,"dmup":1}})");
    REQUIRE(rev.index() == 0);
    CHECK_BITS(std::get<0>(rev).state.prev_high, 3.0);
    struct Case {
        const char* text;
        const char* message;
    };
    const Case refused[] = {
        {"7", "invalid type: integer `7`, expected struct IndicatorState"},
        {R"({"state":[1,2,3,4],"multiplier":"1"})", "invalid type: string \"1\", expected f64"},
        {R"({"state":[1,2,3,4]})", "missing field `multiplier`"},
    };
    // rfind at position 0 only tests that the error text starts with the listed message.
    for (const Case& c : refused) {
        auto r = json::from_json<dm::IndicatorState>(c.text);
        REQUIRE(r.index() == 1);
        CHECK_EQ(std::get<1>(r).rfind(c.message, 0), 0u);
    }
    // The DX record's second part has one element where two are expected.
    auto bad = json::from_json<dx::IndicatorState>(R"([[[1,2,3,4],[5,6]],[0.5]])");
    REQUIRE(bad.index() == 1);
    CHECK_EQ(std::get<1>(bad).rfind("invalid length 1, expected a tuple of size 2", 0), 0u);
}

namespace directional_test {

// Each unit's outputs must match its single-series call bit for bit, output by output, and its
// state must give the same JSON text.
template <class Single, class Lanes>
void check_units(const Single& single, const Lanes& lanes, std::size_t units) {
    REQUIRE(lanes.ok());
    const auto& [outs, states] = lanes.value();
    REQUIRE(outs.size() == units && states.size() == units);
    for (std::size_t i = 0; i < units; ++i) {
        auto want = single(i);
        REQUIRE(want.ok());
        REQUIRE(want.value().first.size() == outs[i].size());
        for (std::size_t o = 0; o < outs[i].size(); ++o) CHECK(same_bits_all(outs[i][o], want.value().first[o]));
        CHECK_EQ(json::to_json(states[i]), json::to_json(want.value().second));
    }
}

// N series of different lengths (so the scheduler runs every width up to N)
// against one single-series call each.
template <std::size_t N>
void assets_against_single(double period) {
    std::array<Bars, N> b;
    // Lengths 40 + 37i + 5(i mod 3) all differ, e.g. 40, 82, 124, 151 for i = 0 to 3, and each
    // series has its own phase.
    for (std::size_t i = 0; i < N; ++i) b[i] = bars(40 + 37 * i + (i % 3) * 5, 0.7 * double(i));
    const double opt[] = {period};
    std::array<common::Inputs<2>, N> in2{};
    std::array<common::Inputs<3>, N> in3{};
    for (std::size_t i = 0; i < N; ++i) {
        in2[i] = {Slice(b[i].h), Slice(b[i].l)};
        in3[i] = {Slice(b[i].h), Slice(b[i].l), Slice(b[i].c)};
    }
    check_units([&](std::size_t i) { return dm::indicator(in2[i], opt); },
                by_asset::dm::indicator_by_assets<N>(in2, opt), N);
    // Each three-input indicator runs with no mask, with both optional outputs, and with only the
    // second. ADXR runs only for periods of 2 and more, since its seed refuses period 1.
    for (std::span<const bool> s : {std::span<const bool>(), std::span<const bool>(both_sel),
                                    std::span<const bool>(tr_sel)}) {
        const common::OptionalOutputs sel{s};
        check_units([&](std::size_t i) { return di::indicator(in3[i], opt, sel); },
                    by_asset::di::indicator_by_assets<N>(in3, opt, sel), N);
        check_units([&](std::size_t i) { return dx::indicator(in3[i], opt, sel); },
                    by_asset::dx::indicator_by_assets<N>(in3, opt, sel), N);
        check_units([&](std::size_t i) { return adx::indicator(in3[i], opt, sel); },
                    by_asset::adx::indicator_by_assets<N>(in3, opt, sel), N);
        if (period >= 2.0)
            check_units([&](std::size_t i) { return adxr::indicator(in3[i], opt, sel); },
                        by_asset::adxr::indicator_by_assets<N>(in3, opt, sel), N);
    }
}

// N periods over one series, all different (units join one at a time).
template <std::size_t N>
void options_against_single() {
    const Bars b = bars(300, 0.3);
    std::array<double, N> periods{};
    std::array<std::span<const double>, N> sets{};
    for (std::size_t i = 0; i < N; ++i) {
        // (i * 7) mod 23 differs for every i below 23, so the periods never repeat and run from
        // 1.5 to 23.5; i = 1 gives 8.5.
        periods[i] = double((i * 7) % 23 + 1) + 0.5;
        // Each set is a one-element span into periods, which stays alive for every call below.
        sets[i] = std::span<const double>(&periods[i], 1);
    }
    const common::Inputs<2> in2{Slice(b.h), Slice(b.l)};
    const common::Inputs<3> in3{Slice(b.h), Slice(b.l), Slice(b.c)};
    check_units([&](std::size_t i) { return dm::indicator(in2, sets[i]); },
                by_option::dm::indicator_by_options<N>(in2, sets), N);
    const common::OptionalOutputs sel{std::span<const bool>(both_sel)};
    check_units([&](std::size_t i) { return di::indicator(in3, sets[i], sel); },
                by_option::di::indicator_by_options<N>(in3, sets, sel), N);
    check_units([&](std::size_t i) { return dx::indicator(in3, sets[i], sel); },
                by_option::dx::indicator_by_options<N>(in3, sets, sel), N);
    check_units([&](std::size_t i) { return adx::indicator(in3, sets[i], sel); },
                by_option::adx::indicator_by_options<N>(in3, sets, sel), N);
    // ADXR needs periods of 2 and more.
    std::array<double, N> twos{};
    for (std::size_t i = 0; i < N; ++i) {
        // Adding 1 lifts the smallest period to 2.5 and keeps all periods different; sets now
        // point into twos.
        twos[i] = periods[i] + 1.0;
        sets[i] = std::span<const double>(&twos[i], 1);
    }
    check_units([&](std::size_t i) { return adxr::indicator(in3, sets[i], sel); },
                by_option::adxr::indicator_by_options<N>(in3, sets, sel), N);
}

}  // namespace directional_test

// Periods 1, 2 and 14 with 2 to 16 assets, then 2 to 16 option sets over one series.
TEST(directional_lanes_equal_single_series) {
    for (double p : {1.0, 2.0, 14.0}) {
        assets_against_single<2>(p);
        assets_against_single<4>(p);
        assets_against_single<8>(p);
        assets_against_single<16>(p);
    }
    options_against_single<2>();
    options_against_single<4>();
    options_against_single<8>();
    options_against_single<16>();
}

TEST(directional_lanes_check_order) {
    const Bars b = bars(20, 0.0);
    const common::Inputs<3> in{Slice(b.h), Slice(b.l), Slice(b.c)};
    const double half = 0.5, fourteen = 14.0, thirty = 30.0;
    std::array<std::span<const double>, 2> sets{std::span<const double>(&half, 1),
                                                std::span<const double>(&fourteen, 1)};
    // Period 0.5 is refused, while 14 fits the 20 bars.
    CHECK(by_option::di::indicator_by_options<2>(in, sets).error() == IndicatorError::InvalidOptions);
    sets[1] = std::span<const double>(&thirty, 1);
    // With one set holding a bad option and the other needing more than 20 bars, the data error is
    // reported.
    CHECK(by_option::di::indicator_by_options<2>(in, sets).error() == IndicatorError::NotEnoughData);
    const Series shorter(b.c.begin(), b.c.end() - 1);
    std::array<common::Inputs<3>, 2> assets{in, common::Inputs<3>{Slice(b.h), Slice(b.l), Slice(shorter)}};
    const double neg[] = {-1.0};
    // Unequal input lengths are reported before the negative period.
    CHECK(by_asset::dx::indicator_by_assets<2>(assets, neg).error() == IndicatorError::InvalidInputs);
}

TEST(adxr_ring_after_the_warm_up) {
    // Period 3 over bars 0 .. 5: the ring holds the ADX warm-up mean (bar 4)
    // and the ADX of bar 5, slots 0 and 1, the next write in slot 0.
    const Bars b = bars(6, 0.4);
    const adxr::State s = adxr::State::init_state(b.h, b.l, b.c, 3, adxr::Targets{}, 0);
    const adx::State a4 = adx::State::init_state(b.h, b.l, b.c, 3, adx::Targets{}, 0);
    double out = 0.0;
    // The ADX seed is stepped once by cycle_adx at bar 5, which gives the ring's second value and
    // the ADXR's inner state.
    const adx::State a5 = adx::cycle_adx(b.h.data() + 5, b.l.data() + 5, b.c.data() + 5, 1, a4,
                                         atr::multipliers_for(3), adx::Targets{&out});
    CHECK_BITS(out, a5.adx);
    CHECK_EQ(json::to_json(s.buffer), "{\"vals\":[" + json::to_json(a4.adx) + "," + json::to_json(a5.adx) +
                                          "],\"index\":0,\"capacity\":2,\"count\":2,\"prev_idx\":1}");
    CHECK_EQ(json::to_json(s.adx_state), json::to_json(a5));
    // Period 1 is refused by the ADXR seed.
    CHECK_THROWS_AS(adxr::State::init_state(b.h, b.l, b.c, 1, adxr::Targets{}, 0), InternalError);
}

namespace directional_test {

// W lanes of DI's kernel over their own bars, V lanes per pack, against the
// single-series step of each lane (finite bars with low <= high: the same
// bits).
template <std::size_t W, std::size_t V>
void di_kernel_case(std::size_t steps) {
    constexpr std::size_t p = 3;
    const atr::Multipliers m = atr::multipliers_for(p);
    std::vector<Bars> b;
    std::vector<di::State> st(W), want(W);
    std::vector<std::array<Series, 4>> out(W), ref(W);
    dm::Kernel<W, di::PercentOut<W, true, true>, false> k{};
    dm::Prev prev[W];
    for (std::size_t j = 0; j < W; ++j) {
        // Each lane has p + steps bars. The kernel and the reference both start at bar p, after
        // the seed.
        b.push_back(bars(p + steps, 0.9 * double(j)));
        st[j] = want[j] = di::State::init_state(b[j].h, b[j].l, b[j].c, p, {});
        for (std::size_t o = 0; o < 4; ++o) {
            // Kernel rows start at -1 and reference rows at -2, so a slot that either side leaves
            // unwritten shows up as a mismatch.
            out[j][o].assign(steps, -1.0);
            ref[j][o].assign(steps, -2.0);
        }
        k.bars.high[j] = b[j].h.data() + p;
        k.bars.low[j] = b[j].l.data() + p;
        k.bars.close[j] = b[j].c.data() + p;
        for (std::size_t o = 0; o < 4; ++o) k.out.at[o][j] = out[j][o].data();
        k.out.h[j] = m[1];
        k.value[0][j] = &st[j].atr_state.atr;
        k.value[1][j] = &st[j].di_state.dmup;
        k.value[2][j] = &st[j].di_state.dmdown;
        k.factor[0][j] = m[0];
        // The first step's moves and true range need the previous high, low and close, which come
        // from the seed.
        prev[j] = dm::Prev{st[j].di_state.prev_high, st[j].di_state.prev_low, st[j].atr_state.prev_close};
        // The reference runs before the kernel, from want, a copy of the same seed.
        want[j] = di::cycle_calc(k.bars.high[j], k.bars.low[j], k.bars.close[j], steps, want[j], m,
                                 di::Targets{ref[j][0].data(), ref[j][1].data(), ref[j][2].data(), ref[j][3].data()});
    }
    // The kernel writes the output rows and advances st through the value pointers, V lanes per
    // pack.
    dm::run_lanes<V>(k, prev, steps);
    for (std::size_t j = 0; j < W; ++j) {
        for (std::size_t o = 0; o < 4; ++o) CHECK(same_bits_all(out[j][o], ref[j][o]));
        CHECK_BITS(st[j].atr_state.atr, want[j].atr_state.atr);
        CHECK_BITS(st[j].di_state.dmup, want[j].di_state.dmup);
        CHECK_BITS(st[j].di_state.dmdown, want[j].di_state.dmdown);
    }
}

template <std::size_t V>
void di_kernel_widths(std::size_t steps) {
    // Packs wider than the target's registers are not passed between
    // functions: without AVX their calling convention differs.
    if constexpr (V <= kernels::lane_packs::native_width) {
        di_kernel_case<1, V>(steps);
        di_kernel_case<2, V>(steps);
        di_kernel_case<4, V>(steps);
        di_kernel_case<8, V>(steps);
        di_kernel_case<16, V>(steps);
    }
}

}  // namespace directional_test

TEST(directional_kernel_at_every_width_and_pack) {
    // Around the block sizes: the first bar alone, part of a block, whole
    // blocks, a tail.
    for (std::size_t steps : {1, 2, 3, 5, 8, 9, 17, 33, 130}) {
        di_kernel_widths<1>(steps);
        di_kernel_widths<2>(steps);
        di_kernel_widths<4>(steps);
    }
}
