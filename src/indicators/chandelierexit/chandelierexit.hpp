// Chandelier exit: a long stop `step` average true ranges below the highest
// high of the last `period` bars and a short stop as far above their lowest
// low. n bars give n - period values of each; the first belongs to bar
// `period`. Optional outputs: the average true range, the true range of every
// bar after the first, and the window minimum and maximum from the first full
// window (bar period - 1) on.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/max/max.hpp"
#include "indicators/min/min.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::chandelierexit {

inline constexpr std::size_t input_count = 3;
inline constexpr std::size_t option_count = 2;

struct State {
    min::State min_state;  // lowest low of the window and the bars since its newest occurrence
    max::State max_state;  // highest high, likewise
    atr::State atr_state;  // the mean form

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("min_state", &State::min_state),
                               json::field("max_state", &State::max_state),
                               json::field("atr_state", &State::atr_state));
    }

    // The seed over bars 0 .. p - 1 (at least p bars): the window extremes
    // (their values also to min_out[0] and max_out[0] where not empty) and
    // the mean true range (bars 1 .. p - 1 to tr_out where not empty).
    static State create(common::Slice high, common::Slice low, common::Slice close, std::uint64_t p,
                        std::span<double> tr_out, std::span<double> min_out, std::span<double> max_out);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

using Multipliers = std::pair<double, atr::Multipliers>;  // (step, (m, 1 - m))

struct IndicatorState {
    ring_buffer::SlidingWindow high;  // the last p highs, oldest first
    ring_buffer::SlidingWindow low;   // the last p lows, oldest first
    State state;
    std::pair<std::uint64_t, std::uint64_t> periods{0, 0};  // (p, p - 1)
    Multipliers multipliers{0.0, {0.0, 0.0}};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("high", &IndicatorState::high), json::field("low", &IndicatorState::low),
                               json::field("state", &IndicatorState::state),
                               json::field("periods", &IndicatorState::periods),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // [long, short, atr, tr, min, max], one value of each per new bar, the
    // last four empty unless optional output 0 .. 3 selects them. No new bars
    // is NotEnoughData, low or close of another length InvalidInputs; both
    // leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A period of at least 1, periods (p, p - 1), p highs and p lows, trails
    // below p: what the step reads (checked on every call); then a step above
    // 0, as the options give it, and Wilder's pair of p.
    json::state_check::Verdict check_windows() const;
    json::state_check::Verdict validate() const;
};

// [long, short (n - p), atr (n - p), tr (n - 1), min, max (n - p + 1)], the
// optional ones only when selected. Unless period >= 1 and step > 0 (NaN in
// either fails), InvalidOptions; fewer than p + 1 bars (saturating)
// NotEnoughData; low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The same with the multi-lane paths' true range after the seed:
// max(high, pc) - min(low, pc), NaN-ignoring, which equals the single-series
// rule on every bar with low <= high and no NaN.
Result<std::pair<common::Outputs, IndicatorState>> lane_indicator(const common::Inputs<3>& inputs,
                                                                  std::span<const double> options,
                                                                  common::OptionalOutputs sel = {});

// The truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::chandelierexit
