// Directional indicators +DI and -DI: the Wilder sums of plus and minus
// moves (DM) as percentages of the Wilder sum of true ranges, formed as
// (100 / true-range sum) times each directional sum. n bars give n - p
// values; the first belongs to bar p. Optional outputs: the average true
// range ((1 - m) times the sum) and the true range of every bar after the
// first.
//
// `State` is the running record of DX, ADX and ADXR too: they embed it and
// advance it with `bars` and the step pieces here.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/dm/dm.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::di {

// One period of at least 1; the shortest series is the period plus one. DX
// shares these facts.
using Options = options::Period<1>;

// k times a directional sum, k = 100 / the true-range sum; NaN (0 times an
// infinite k) is written as 0, an infinite value as it is. For a double or a
// lane pack.
template <class D>
inline D percent(D k, D sum) {
    const D v = k * sum;
    return v == v ? v : D{};
}

// The running record: the directional sums with the previous high and low,
// and the true-range record in its sum form (the Wilder sum of true ranges
// and the previous close). The three previous values belong to one bar.
struct State {
    dm::State di_state;
    atr::State atr_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("di_state", &State::di_state), json::field("atr_state", &State::atr_state));
    }

    // Seed over bars 0 .. period - 1: the true-range sum of those bars (bar 0
    // by its range), the true ranges of bars 1 .. period - 1 written to
    // tr_out[0 .. period - 2] when it is not empty, and the directional sums
    // of the moves of bars 1 .. period - 1. Callers pass period >= 1 and at
    // least period bars.
    static State init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                            std::span<double> tr_out);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The single-series bar loop of the family: for each bar i, the true range
// against the previous close, the moves, the three Wilder updates (the
// directional sums side by side in one pair), then `put(i, sums, atr, tr)`
// with the updated sums. Call it from a `[[gnu::noinline]]` leaf, so the
// record stays in registers.
template <class Put>
inline State bars(const double* high, const double* low, const double* close, std::size_t count, State st, double m,
                  Put&& put) {
    namespace lp = kernels::lane_packs;
    lp::Pack<2> sums{st.di_state.dmup, st.di_state.dmdown};
    const lp::Pack<2> mm = lp::broadcast<2>(m);
    double a = st.atr_state.atr;
    double pc = st.atr_state.prev_close, ph = st.di_state.prev_high, pl = st.di_state.prev_low;
    for (std::size_t i = 0; i < count; ++i) {
        const double tr = atr::true_range(high[i], low[i], pc);
        const lp::Pack<2> mv = dm::move_pair(high[i], low[i], ph, pl);
        a = std::fma(a, m, tr);
        sums = lp::fma(sums, mm, mv);
        pc = close[i];
        ph = high[i];
        pl = low[i];
        put(i, sums, a, tr);
    }
    return State{dm::State{sums[0], sums[1], ph, pl}, atr::State{a, pc}};
}

// Where one bar's values go: an output is written at index i of each non-null
// pointer (atr: (1 - m) times the updated sum).
struct Targets {
    double* plus = nullptr;
    double* minus = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
};

// The DI step over `count` bars from `st` with the multipliers (m, 1 - m).
State cycle_calc(const double* high, const double* low, const double* close, std::size_t count, State st,
                 const atr::Multipliers& m, const Targets& out);

struct IndicatorState : atr::WilderRecord<State> {
    // [plus_di, minus_di, atr, tr], one value of each per new bar, atr and tr
    // empty unless optional output 0 or 1 selects them. No new bars is
    // NotEnoughData, low or close of another length InvalidInputs; both leave
    // the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});
};

// [plus_di, minus_di (n - p values), atr (n - p, when selected), tr (n - 1,
// when selected)]. A period below 1 or NaN is InvalidOptions; fewer than
// p + 1 bars (saturating) NotEnoughData; low or close of another length
// InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::di
