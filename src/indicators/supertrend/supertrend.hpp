// SuperTrend: a trailing stop from two bands around the bar's median price,
// each `step` times Wilder's average true range away from it. While the trend
// is up the line follows the lower band, which may only rise; while it is
// down the upper band, which may only fall; the trend turns when the close
// crosses the line. n bars give n - period values; the first belongs to bar
// `period`. Optional outputs: the average true range, the true range of every
// bar after the first, and the median price (high + low) * 0.5 of every bar.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::supertrend {

// A period of at least 1 and a step above 0 (NaN fails either); the
// shortest series is the period plus one.
struct Options : options::PeriodAndValue<1> {};

struct State {
    atr::State atr_state;  // the mean form: the average true range and the previous close
    double prev_st = 0.0;  // the line at the last bar: prev_lb when trend, else prev_ub
    double prev_ub = 0.0;
    double prev_lb = 0.0;
    bool trend = false;  // up: the line follows the lower band

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("atr_state", &State::atr_state), json::field("prev_st", &State::prev_st),
                               json::field("prev_ub", &State::prev_ub), json::field("prev_lb", &State::prev_lb),
                               json::field("trend", &State::trend));
    }

    // The seed over bars 0 .. period - 1 (period >= 1, at least period bars):
    // the mean true range, the true ranges of bars 1 .. period - 1 into
    // tr_out[0 ..] and the median prices of bars 0 .. period - 1 into
    // med_out[0 ..] where those are not empty, and the bands of bar
    // period - 1 against a previous line, bands and trend of 0, 0, 0, down.
    static State init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                            std::span<double> tr_out, double step, std::span<double> med_out);

    json::state_check::Verdict validate() const { return atr_state.validate(); }
};

// Where the bars' values go: each non-null pointer receives bar i's value.
struct Targets {
    double* line = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
    double* med = nullptr;
};

// The per-bar rule over `count` bars from `st`.
State cycle_calc(const double* high, const double* low, const double* close, std::size_t count, State st,
                 double step, const atr::Multipliers& m, const Targets& out);

struct IndicatorState {
    State state;
    atr::Multipliers multipliers{0.0, 0.0};  // (m, 1 - m), kept in place of the period
    double step = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("step", &IndicatorState::step));
    }

    // [supertrend, atr, tr, medprice], one value of each per new bar, the last
    // three empty unless optional output 0, 1 or 2 selects them. No new bars
    // is NotEnoughData, low or close of another length InvalidInputs; both
    // leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // The multipliers must be a pair a period makes (m in [0, 1), then
    // 1 - m) and the step one the options take (above 0).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        if (auto v = json::state_check::check_wilder_pair(multipliers, "multipliers")) return v;
        return json::state_check::check_number_above(step, "step", 0.0);
    }
};

// The computation for checked options over series of at least p + 1 bars of
// equal length: [supertrend (n - p), atr (n - p), tr (n - 1), medprice (n)],
// the optional ones only when selected. With `lane_range` (the multi-lane
// paths) the bars after the seed take the true range by the extremes,
// max(high, pc) - min(low, pc) NaN-ignoring, which equals the single-series
// rule on every bar with low <= high and no NaN.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel, bool lane_range = false);

// The options' checks first (InvalidOptions; a NaN step would make every
// band NaN), then fewer than p + 1 bars (saturating) is NotEnoughData and low
// or close of another length InvalidInputs; then `compute`.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::supertrend
