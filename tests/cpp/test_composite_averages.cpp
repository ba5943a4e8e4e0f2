// What Python cannot reach of DEMA, TEMA, ZLEMA and TRIMA: the warm-ups that
// TRIX embeds, the lane forms of the states, the scheduler's shifted output
// windows, and the preconditions that stop a call with the internal error.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"
#include "core/internal_error.hpp"
#include "indicators/dema/dema.hpp"
#include "indicators/tema/tema.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "indicators/trima/trima.hpp"
#include "indicators/zlema/zlema.hpp"
#include "json/json.hpp"
#include "lanes/road_train.hpp"
#include "series.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
using check::in1;
using check::opt;
using check::Series;

namespace composite_averages_test {

namespace rt = kelvox::lanes::road_train;

// A sine of amplitude 20 around 50 + k. k shifts both phase and level, so x[0] for k = 1 is 51 +
// 20 sin(1).
Series wavy(std::size_t n, std::size_t k) {
    Series x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 50.0 + 20.0 * std::sin(0.37 * double(i) + double(k)) + double(k);
    return x;
}

// Writes each new input value into every non-empty output window.
struct CopyDriver {
    // Copies lane j's first input, from the start of its current run, into every output window the
    // scheduler hands that lane. The filled slots therefore show where each window landed.
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& in, const rt::LaneOutputs<W>& out, const rt::LaneStates<int, W>&,
                  const rt::LaneParams<rt::NoParams, W>&) const {
        for (std::size_t j = 0; j < W; ++j)
            for (const auto& o : out[j])
                for (std::size_t i = 0; i < o.size(); ++i) o[i] = in[j][0][i];
    }
};

// Both outputs are pre-filled with -1 so that slots the scheduler never writes stay visible.
// out_shift[1] moves the second output relative to the first.
rt::Asset<int> unit(const Series& x, std::uint64_t in_pos, std::uint64_t out_pos, std::size_t len0, std::size_t len1,
                    std::int64_t shift, std::uint64_t id) {
    rt::Asset<int> a;
    a.inputs = {common::Slice(x)};
    a.outputs.resize(2);
    a.outputs[0].assign(len0, -1.0);
    a.outputs[1].assign(len1, -1.0);
    a.in_pos = in_pos;
    a.out_pos = out_pos;
    a.out_shift[1] = shift;
    a.id = id;
    return a;
}

TEST(road_train_shifted_output_windows) {
    // Unit 0: from position 4, its second output 2 slots ahead of the first
    // (a warm-up wrote 2 leading values). Unit 1: from position 1 with its
    // first slot written, the second output one slot behind.
    Series x{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    rt::PrimeMover<2, int> m;
    // Input from 4, so the first output holds 4..9. With a shift of 2, the second output keeps two
    // -1 slots before 4..9.
    m.add_asset(unit(x, 4, 0, 6, 8, 2, 0));
    // out_pos 1 leaves slot 0 of the first output at -1. A shift of -1 makes the second output
    // start with x[1] in its slot 0.
    m.add_asset(unit(x, 1, 1, 10, 9, -1, 1));
    auto r = std::move(m).drive(CopyDriver{});
    CHECK((r.outputs[0][0] == std::vector<double>{4, 5, 6, 7, 8, 9}));
    CHECK((r.outputs[0][1] == std::vector<double>{-1, -1, 4, 5, 6, 7, 8, 9}));
    CHECK((r.outputs[1][0] == std::vector<double>{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    CHECK((r.outputs[1][1] == std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(road_train_output_shifted_before_its_start_stops) {
    Series x{0, 1, 2, 3, 4, 5};
    rt::PrimeMover<2, int> m;
    // out_pos 0 with a shift of -1 would place the second output's window before its slot 0.
    m.add_asset(unit(x, 1, 0, 5, 5, -1, 0));
    m.add_asset(unit(x, 1, 0, 5, 5, 0, 1));
    CHECK_THROWS_AS(std::move(m).drive(CopyDriver{}), InternalError);
}

TEST(dema_warm_up_over_the_whole_series_is_the_final_state) {
    const Series x = wavy(40, 1);
    for (double p : {2.0, 3.0, 7.0}) {
        // The indicator's final DEMA state must equal a warm-up over all 40 values, bit for bit,
        // for each period.
        auto r = dema::indicator(in1(x), opt(p));
        REQUIRE(bool(r));
        const dema::State s = dema::State::init_state(x, 0, static_cast<std::uint64_t>(p), {});
        CHECK_BITS(s.ema1, r.value().second.state.ema1);
        CHECK_BITS(s.ema2, r.value().second.state.ema2);
        // EMA values land right-aligned in a slice shorter than the series.
        Series ema(5);
        dema::State::init_state(x, 0, static_cast<std::uint64_t>(p), ema);
        auto sel = std::array<bool, 1>{true};
        auto full = dema::indicator(in1(x), opt(p), {sel});
        REQUIRE(bool(full));
        const auto& e = full.value().first[1];
        CHECK(check::same_bits_all(ema, std::vector<double>(e.end() - 5, e.end())));
    }
    // Each of these throws: a period of 0, a period of 41 over 40 values, and a second argument of
    // 41, past the end.
    CHECK_THROWS_AS(dema::State::init_state(x, 0, 0, {}), InternalError);
    CHECK_THROWS_AS(dema::State::init_state(x, 0, 41, {}), InternalError);
    CHECK_THROWS_AS(dema::State::init_state(x, 41, 3, {}), InternalError);
}

TEST(tema_warm_up_then_steps_equal_the_single_series_run) {
    // As TRIX uses them: warm up with k = n - 3p + 3, then step the rest.
    const Series x = wavy(50, 2);
    for (std::uint64_t p : {2u, 3u, 6u}) {
        const std::uint64_t n = x.size();
        // For n = 50 and p = 6: k = 35, d holds 40, e holds 44. The steps start at 3p - 3 = 15 and
        // their 35 values reach the end of the series.
        const std::uint64_t k = n - 3 * p + 3;
        Series d(n - 2 * p + 2), e(n - p), t(k);
        tema::State s = tema::State::init_state(x, p, k, d, e);
        const double alpha = 2.0 / (static_cast<double>(p) + 1.0);
        // The steps write into the last k slots of d and e, and the warm-up fills the slots before
        // them, so both arrays come out complete.
        tema::cycle_tema(std::span<const double>(x).subspan(3 * p - 3), s, t, std::span<double>(d).last(k),
                         std::span<double>(e).last(k), alpha, 1.0 - alpha);
        const double period = static_cast<double>(p);
        auto sel = std::array<bool, 2>{true, true};
        auto r = tema::indicator(in1(x), opt(period), {sel});
        REQUIRE(bool(r));
        CHECK(check::same_bits_all(t, r.value().first[0]));
        CHECK(check::same_bits_all(d, r.value().first[1]));
        CHECK(check::same_bits_all(e, r.value().first[2]));
        // States are compared through their JSON text.
        CHECK_EQ(json::to_json(s), json::to_json(r.value().second.state));
    }
    Series t(3);
    tema::State s{};
    CHECK_THROWS_AS(tema::State::init_state(Series(4), 3, 0, {}, {}), InternalError);  // needs 2p - 1 values
    // Both of these calls, with mismatched lengths, must stop with the internal error.
    CHECK_THROWS_AS(tema::cycle_tema(Series(4), s, t, {}, {}, 0.5, 0.5), InternalError);
    Series short_dema(2);
    CHECK_THROWS_AS(tema::cycle_tema(Series(3), s, t, short_dema, {}, 0.5, 0.5), InternalError);
}

TEST(tema_stage_rows_gather_and_scatter_in_lane_order) {
    std::array<tema::State, 8> states;
    // Lane k holds ema1 = k, ema2 = 10 + k and ema3 = 20 + k. The value 13 at stages[1][3]
    // therefore shows that stage 1 holds ema2 in lane order.
    for (std::size_t k = 0; k < 8; ++k) states[k] = tema::State{{double(k), 10.0 + double(k)}, 20.0 + double(k)};
    tema::TemaDriver::StageRows<8> rows;
    for (std::size_t k = 0; k < 8; ++k) rows.gather(k, states[k]);
    const auto stages = rows.stages();
    CHECK_EQ(stages[1][3], 13.0);
    // Writes through the stage views show up after scatter: lane 7's ema3 goes from 27 to 28,
    // while the other stages stay unchanged.
    for (std::size_t k = 0; k < 8; ++k) stages[2][k] += 1.0;
    for (std::size_t k = 0; k < 8; ++k) rows.scatter(k, states[k]);
    CHECK_EQ(states[7].ema3, 28.0);
    CHECK_EQ(states[0].dema_state.ema1, 0.0);
    CHECK_EQ(states[5].dema_state.ema2, 15.0);
}

TEST(zlema_and_trima_records_refuse_impossible_windows) {
    const Series x = wavy(6, 3);
    // Over 6 values, ZLEMA refuses periods 0 and 7. TRIMA refuses 0 and 8 but accepts 7, and
    // period 1 leaves its output empty.
    CHECK_THROWS_AS(zlema::IndicatorState::create(x, {}, 0), InternalError);
    CHECK_THROWS_AS(zlema::IndicatorState::create(x, {}, 7), InternalError);
    CHECK_EQ(zlema::IndicatorState::create(x, {}, 6).real.size(), std::size_t{6});
    CHECK_THROWS_AS(trima::IndicatorState::create(x, {}, 0, 1.0), InternalError);
    CHECK_THROWS_AS(trima::IndicatorState::create(x, {}, 8, 1.0), InternalError);
    CHECK_EQ(trima::IndicatorState::create(x, {}, 7, 1.0).real.size(), std::size_t{6});
    CHECK(trima::IndicatorState::create(x, {}, 1, 1.0).real.empty());
    // The warm-up folds what is there and never fails.
    const trima::State s = trima::State::init_state(Series{1.0, 2.0}, 5);
    CHECK_EQ(s.weight_sum, 5.0);
    CHECK_EQ(s.trail_sum, 3.0);
    CHECK_EQ(s.lead_sum, 0.0);
    CHECK_EQ(trima::State::init_state(Series{}, 5).weight_sum, 0.0);
    CHECK_EQ(trima::State::init_state(x, 1).weight_sum, 0.0);
    Series out(1);
    // A step with the parameters for period 0 must stop with the internal error.
    CHECK_THROWS_AS(trima::advance(x.data(), out.data(), 1, trima::params_for(0), {}), InternalError);
}

TEST(trima_weights_and_multipliers) {
    // Period 5: weights 1, 2, 3, 2 over the first four values; 6: 1, 2, 3, 3, 2.
    const trima::State s5 = trima::State::init_state(Series{1, 10, 100, 1000}, 5);
    // 1·1 + 2·10 + 3·100 + 2·1000 = 2321. The trail sum holds the first three values and the lead
    // sum the fourth.
    CHECK_EQ(s5.weight_sum, 2321.0);
    CHECK_EQ(s5.lead_sum, 1000.0);
    CHECK_EQ(s5.trail_sum, 111.0);
    const trima::State s6 = trima::State::init_state(Series{1, 10, 100, 1000, 10000}, 6);
    // 1·1 + 2·10 + 3·100 + 3·1000 + 2·10000 = 23321.
    CHECK_EQ(s6.weight_sum, 23321.0);
    CHECK_EQ(s6.lead_sum, 10000.0);
    CHECK_EQ(s6.trail_sum, 111.0);
    // The multiplier is one over the full weight total: for period 4 the weights 1, 2, 2, 1 total
    // 6; for period 5 the weights 1, 2, 3, 2, 1 total 9. Period 0 gives 0.
    CHECK_EQ(trima::params_for(4).multiplier, 1.0 / 6.0);
    CHECK_EQ(trima::params_for(5).multiplier, 1.0 / 9.0);
    CHECK_EQ(trima::params_for(1).multiplier, 1.0);
    CHECK_EQ(trima::params_for(2).multiplier, 0.5);
    CHECK_EQ(trima::params_for(0).multiplier, 0.0);
}

}  // namespace composite_averages_test
