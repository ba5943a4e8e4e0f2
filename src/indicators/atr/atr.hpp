// Average true range of high, low and close bars: Wilder's smoothing of the
// true range, seeded with the mean true range of the first `period` bars.
// n bars give n - period outputs; the first belongs to bar `period`.
//
// `State` is also the running record of every indicator that smooths the
// true range (DI, DX, ADX in its sum form; SuperTrend, the chandelier exit and
// the Keltner channel in its mean form): they embed it by value and write it
// with its JSON form.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/state_record.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/true_range.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::atr {

// One period of at least 1 (the wrapper tests it itself); the shortest series
// is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
    // The truncated period plus one, wrapping as an unsigned 64-bit sum (a
    // period of 2^64 or more gives 0).
    static math::MinLen min_data(std::span<const double> o) { return math::to_period(o[0]) + std::uint64_t{1}; }
};

// True range of a bar against the previous close: high - low, replaced by
// |high - pc| and then by |low - pc| where those are larger. Plain
// greater-than tests, so a NaN candidate never wins: a NaN previous close
// gives high - low, a NaN high or low gives NaN. (The lane paths use
// max(high, pc) - min(low, pc) instead; the two agree on every bar with
// low <= high and neither NaN.)
inline double true_range(double high, double low, double pc) { return kernels::true_range::by_distances(high, low, pc); }

// Wilder's multiplier pair (m, 1 - m) with m = (p - 1) / p. The second is the
// subtraction, not 1 / p: the two differ in the last bits for most periods.
using Multipliers = std::array<double, 2>;
inline Multipliers pair_of(double m) { return {m, 1.0 - m}; }
inline Multipliers multipliers_for(std::uint64_t period) {
    return pair_of(static_cast<double>(period - 1) / static_cast<double>(period));
}

// A restored pair that some period makes, where the period itself is not
// kept (Wilder's pair check).
inline json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
    return json::state_check::check_wilder_pair(m, field);
}

// The record a Wilder-smoothed module hands back: its running record and the
// multipliers (m, 1 - m), kept in place of the period. ATR, NATR, DI, DX, ADX
// and ADXR each derive their IndicatorState from it and add the continuation.
template <class S>
struct WilderRecord : core::WithMultipliers<S, Multipliers> {
    // The continuation reads no window; the multipliers must be a pair a
    // period makes.
    json::state_check::Verdict validate() const {
        if (auto v = this->state.validate()) return v;
        return check_multipliers(this->multipliers, "multipliers");
    }
};

// One Wilder update: (1 - m) * tr rounded first, then atr * m added with one
// rounding.
inline double wilder_step(double atr, double m, double h, double tr) {
    const double q = h * tr;
    return std::fma(atr, m, q);
}

// The running record: the smoothed true range (or, for owners that keep the
// sum form, the running Wilder sum) and the close of the last bar consumed.
// Any double is allowed in either field.
struct State {
    double atr = 0.0;
    double prev_close = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("atr", &State::atr), json::field("prev_close", &State::prev_close));
    }

    // Seed over bars 0 .. period - 1: bar 0's range is high - low, bar i's
    // true range is taken against close[i - 1] and, when `tr_out` is not
    // empty, stored at tr_out[i - 1] (so a tr vector sized for the whole
    // series, n - 1 values, continues at position period - 1). The sum runs
    // left to right; the mean form divides it by the period once. prev_close
    // is close[period - 1]. Callers pass period >= 1, at least period + 1
    // bars and a tr_out of at least period - 1 values or none; anything else
    // is an internal error.
    static State init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                            std::span<double> tr_out, bool as_sum);

    // Any pair of numbers can be continued.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The steady-state bar loop of every single-series path that smooths the
// true range: for each bar i, the true range t against the previous close,
// the Wilder update of the average a, then `put(i, t, a)`. Call it from a
// `[[gnu::noinline]]` leaf, so the running average stays in a register.
// `range(high, low, previous close)` gives the true range (by default the
// single-series rule).
struct SingleRange {
    double operator()(double high, double low, double pc) const { return true_range(high, low, pc); }
};
template <class Put, class Range = SingleRange>
inline State wilder_bars(const double* high, const double* low, const double* close, std::size_t count, State st,
                         double m, double h, Put&& put, Range range = {}) {
    double a = st.atr;
    double pc = st.prev_close;
    auto bar = [&](std::size_t i) {
        const double t = range(high[i], low[i], pc);
        a = wilder_step(a, m, h, t);
        put(i, t, a);
        pc = close[i];
    };
    std::size_t i = 0;
    // The three inputs fetched 1 KiB ahead, once per cache line: the loop
    // waits on its chain, and the hardware fetches three streams too late
    // to hide all of it.
    for (; i + 8 <= count; i += 8) {
        kernels::true_range::fetch(high + i, 128);
        kernels::true_range::fetch(low + i, 128);
        kernels::true_range::fetch(close + i, 128);
        for (std::size_t j = 0; j < 8; ++j) bar(i + j);
    }
    for (; i < count; ++i) bar(i);
    return State{a, pc};
}

// Advances `st` over `count` bars with the Wilder update: writes the new
// average to atr_out[i] and, when tr_out is not null, the bar's true range to
// tr_out[i]. Returns the state after the last bar. The shared steady-state
// step of the single-series paths.
State advance(const double* high, const double* low, const double* close, std::size_t count, State st,
              const Multipliers& m, double* atr_out, double* tr_out);

struct IndicatorState : WilderRecord<State> {
    // Continues over new bars: [atr, tr], one value each per new bar, tr
    // empty unless optional output 0 is selected. No new bars is
    // NotEnoughData, low or close of another length InvalidInputs; both leave
    // the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});
};

// [atr (n - p values), tr (n - 1 values when optional output 0 is selected,
// else empty)]. A period below 1 or NaN is InvalidOptions; fewer than p + 1
// bars (saturating, so a huge period never wraps) NotEnoughData; low or close
// of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::atr
