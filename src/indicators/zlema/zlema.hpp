// Zero-lag exponential moving average of one series: an EMA with
// alpha = 2 / (period + 1) fed with the de-lagged price x[t] + (x[t] - x[t - lag]),
// lag = max(1, (period - 1) / 2). n inputs give n - lag outputs, the first for
// position lag; the shortest accepted series has (period - 1) / 2 + 1 values.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/smoothing_run.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::zlema {

// What every path derives from the period option; the EMA's multipliers
// (alpha = 2 / (period + 1), per = 1 - alpha) come from kernels::smoothing::ema_multipliers.
struct Derived {
    std::uint64_t period = 0;  // truncated, saturating (NaN and negatives give 0)
    std::uint64_t half = 0;    // (period - 1) >> 1 with wrap-around: the series must hold more values
    std::uint64_t lag = 1;     // max(1, (period - 1) / 2): distance of the de-lagging difference
};
Derived derive(double period_option);

// One period of at least 1 (NaN fails), tested before the length; the
// shortest series holds half + 1 values. min_data reports half + 1 with
// wrap-around: 2^63 for a period that truncates to 0.
struct Options : options::Period<0> {
    using Params = Derived;
    static constexpr bool range_first = true;
    static Params parse(std::span<const double> o) { return derive(o[0]); }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.half, 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(derive(o[0]).half) + 1; }
};

// The running record.
struct State {
    double zlema = 0.0;       // the latest value (the seed before the first output)
    double per = 0.0;         // 1 - alpha, weight of the previous value
    double multiplier = 0.0;  // alpha, weight of the de-lagged input

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("zlema", &State::zlema), json::field("per", &State::per),
                               json::field("multiplier", &State::multiplier));
    }
    // Plain values: always usable.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow real;  // the last `lag` inputs, oldest first
    std::uint64_t lag = 1;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("real", &IndicatorState::real),
                               json::field("lag", &IndicatorState::lag));
    }

    // The state after a run over `series`: keeps a copy of its last `lag`
    // values. A series shorter than `lag`, or a lag of 0, is an internal error.
    static IndicatorState create(std::span<const double> series, State state, std::uint64_t lag);

    // The continuation differences against `lag` kept inputs: a lag of 0 or a
    // window of another length is refused, and so are multipliers of a
    // period that does not have this lag.
    json::state_check::Verdict validate() const;

    // One value per new input; an empty slice is NotEnoughData, a state whose
    // window does not match its lag InvalidIndicatorState; both leave the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// The steady step shared by every path: `w` holds `lag` history values then
// `count` new ones; writes `count` values and returns the last (z when count
// is 0).
double advance(const double* w, double* out, std::size_t count, std::size_t lag, double per, double alpha, double z);

// Outputs [zlema] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::zlema
