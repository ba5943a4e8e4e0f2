// Parabolic SAR (stop and reverse): a stop trailing below the price in an
// uptrend and above it in a downtrend, moved each bar by the acceleration
// factor times the distance to the trend's extreme point, the factor growing
// by `acceleration_factor` with every new extreme up to
// `max_acceleration_factor`; when the price crosses the stop the trend
// reverses and the stop jumps to the old extreme. n bars give n - 1 values;
// the first belongs to bar 1.
#pragma once
#include <array>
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
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::psar {

// An acceleration factor above 0 and a limit above it (NaN in either fails),
// tested before the lengths on every path; two bars whatever the options.
struct Options {
    static constexpr std::size_t count = 2;
    using Params = std::array<double, 2>;  // (acceleration_factor, max_acceleration_factor)
    static constexpr bool range_first = true;
    static bool valid(std::span<const double> o) { return o[0] > 0.0 && o[1] > o[0]; }
    static Params parse(std::span<const double> o) { return {o[0], o[1]}; }
    static std::uint64_t min_len(const Params&) { return 2; }
    // Reads no option: the binding answers with it whatever the count.
    static math::MinLen min_data(std::span<const double>) { return 2; }
};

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

struct IndicatorState {
    State state;
    std::vector<double> high;  // the last two highs, older first
    std::vector<double> low;   // the last two lows, older first
    Options::Params options{0.0, 0.0};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low),
                               json::field("options", &IndicatorState::options));
    }

    // The state after a run over `high` and `low` (at least two bars each).
    static IndicatorState create(const State& st, common::Slice high, common::Slice low,
                                 const Options::Params& options);

    // [psar], one value per new bar. No new bars is NotEnoughData, low of
    // another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // Exactly two highs and two lows (the step reads both), options the
    // computation takes and an acceleration between them.
    json::state_check::Verdict validate() const;
};

// The computation for checked options over series of at least 2 bars of
// equal length: [psar] of n - 1 values.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, const Options::Params& options);

// The options' checks first (InvalidOptions), then fewer than 2 bars is
// NotEnoughData and a low series of another length InvalidInputs; then
// `compute`. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::psar
