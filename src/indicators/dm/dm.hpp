// Directional movement: bar by bar, how far the high rose above the previous
// high (the plus move) and how far the low fell below the previous low (the
// minus move), only the larger of the two kept, each accumulated in a Wilder
// running sum over a period p. n bars give n - p outputs; the first belongs
// to bar p.
//
// The sums are Wilder sums, not averages: sum = fma(sum, m, move) with
// m = (p - 1) / p, about p times the average move in steady state.
//
// `State` is also the directional part of the record that DI, DX, ADX and
// ADXR keep: they embed it by value and use `moves` and `lane_moves` as they
// stand.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/state_record.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::dm {

// One period of at least 1; the shortest series is the period plus one.
using Options = options::Period<1>;

// The plus and minus move of one bar.
struct Moves {
    double up = 0.0;
    double down = 0.0;
};

// The single-series rule on the pair {up, down}: up = h - prev_high and
// down = prev_low - l, each floored at 0, then the smaller one zeroed (two
// equal moves both stay). Ordinary comparisons, so a NaN move passes through
// and never zeroes the other one. Branch-free: the floor is 0 > d ? 0 : d,
// and with a strict comparison at most one move of the pair is zeroed.
inline kernels::lane_packs::Pack<2> move_pair(double high, double low, double prev_high, double prev_low) {
    namespace lp = kernels::lane_packs;
    using P = lp::Pack<2>;
    P d = P{high, prev_low} - P{prev_high, low};
    d = lp::max_or_second(P{}, d);
    const P other = __builtin_shufflevector(d, d, 1, 0);
    return other > d ? P{} : d;
}

inline Moves moves(double high, double low, double prev_high, double prev_low) {
    const kernels::lane_packs::Pack<2> m = move_pair(high, low, prev_high, prev_low);
    return {m[0], m[1]};
}

// The rule of the lane paths, for a double or a lane pack: the floors are
// maxNum against 0, so a NaN difference counts as 0; then the same tie rule.
// For finite bars it gives the single-series moves: a floored -0 becomes +0
// here and stays -0 there, which no Wilder sum can tell apart (it is added to
// a sum of moves that is never -0).
template <class D>
inline void lane_moves(D high, D low, D prev_high, D prev_low, D& up, D& down) {
    namespace lp = kernels::lane_packs;
    up = lp::max_or_second(high - prev_high, D{});
    down = lp::max_or_second(prev_low - low, D{});
    down = up > down ? D{} : down;
    up = down > up ? D{} : up;
}

// Wilder's multiplier m = (p - 1) / p, both whole numbers converted first.
inline double multiplier_for(std::uint64_t period) {
    return static_cast<double>(period - 1) / static_cast<double>(period);
}

// The running record: the two Wilder sums and the high and low of the last
// bar consumed (always of the same bar). Any four doubles can be continued.
struct State {
    double dmup = 0.0;
    double dmdown = 0.0;
    double prev_high = 0.0;
    double prev_low = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("dmup", &State::dmup), json::field("dmdown", &State::dmdown),
                               json::field("prev_high", &State::prev_high),
                               json::field("prev_low", &State::prev_low));
    }

    // Seed over bars 0 .. period - 1: the plain sums (no decay) of the moves
    // of bars 1 to period - 1, holding bar period - 1 as the previous bar
    // (period 0 or 1: zero sums and bar 0). Empty series are an internal
    // error.
    static State init_state(common::Slice high, common::Slice low, std::uint64_t period);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The state and the multiplier m = (p - 1) / p; the period itself is not kept.
struct IndicatorState : core::WithMultiplier<State, double> {
    // [plus_dm, minus_dm], one value each per new bar. No new bars is
    // NotEnoughData, low of another length InvalidInputs; both leave the
    // state unchanged. The selection is not read.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // The continuation reads no window; the multiplier must be one a period
    // makes: in [0, 1), never -0.0 (period 1 gives +0.0).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return json::state_check::check_wilder_multiplier(multiplier, "multiplier");
    }
};

// Advances `st` over `count` bars with multiplier m, writing the sums after
// each bar to plus[i] and minus[i]. The shared steady-state loop.
State advance(const double* high, const double* low, std::size_t count, State st, double m, double* plus,
              double* minus);

// [plus_dm, minus_dm] of n - p values each. A period below 1 or NaN is
// InvalidOptions; fewer than p + 1 bars (saturating) NotEnoughData; low of
// another length InvalidInputs. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::dm
