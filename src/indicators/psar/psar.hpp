// Parabolic SAR (stop and reverse): a stop trailing below the price in an
// uptrend and above it in a downtrend, moved each bar by the acceleration
// factor times the distance to the trend's extreme point, the factor growing
// by `acceleration_factor` with every new extreme up to
// `max_acceleration_factor`; when the price crosses the stop the trend
// reverses and the stop jumps to the old extreme. n bars give n - 1 values;
// the first belongs to bar 1.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::psar {

inline constexpr std::size_t input_count = 2;
inline constexpr std::size_t option_count = 2;

// The running values after the last bar seen.
struct State {
    double psar = 0.0;
    double extream = 0.0;  // the trend's extreme point: highest high up, lowest low down
    double accel = 0.0;
    bool uptrend = false;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("psar", &State::psar), json::field("extream", &State::extream),
                               json::field("accel", &State::accel), json::field("uptrend", &State::uptrend));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

using Options = std::array<double, 2>;  // (acceleration_factor, max_acceleration_factor)

struct IndicatorState {
    State state;
    std::vector<double> high;  // the last two highs, older first
    std::vector<double> low;   // the last two lows, older first
    Options options{0.0, 0.0};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low),
                               json::field("options", &IndicatorState::options));
    }

    // The state after a run over `high` and `low` (at least two bars each).
    static IndicatorState create(const State& st, common::Slice high, common::Slice low, const Options& options);

    // [psar], one value per new bar. No new bars is NotEnoughData, low of
    // another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // Exactly two highs and two lows (the step reads both), options the
    // computation takes and an acceleration between them.
    json::state_check::Verdict validate() const;
};

// [psar] of n - 1 values. acceleration_factor not above 0, or
// max_acceleration_factor not above it (NaN in either included), is
// InvalidOptions; fewer than 2 bars NotEnoughData; low of another length
// InvalidInputs. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Always 2, whatever the options.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::psar
