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
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/max/max.hpp"
#include "indicators/min/min.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/window_extremum.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::chandelierexit {

// A period of at least 1 and a step above 0 (NaN fails either); the
// shortest series is the period plus one.
struct Options : options::PeriodAndValue<1> {
    // The binding's own range test of `indicator`: ordered comparisons, so a
    // NaN passes here and is refused by the computation.
    static const char* range_message(std::span<const double> o) {
        return o[0] < 1.0 || o[1] <= 0.0 ? "Invalid options: period >= 1, multiplier > 0" : nullptr;
    }
};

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
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the windows, not saved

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

// The computation for checked options over series of at least p + 1 bars of
// equal length: [long, short (n - p), atr (n - p), tr (n - 1), min, max
// (n - p + 1)], the optional ones only when selected. With `lane_range` (the
// multi-lane paths) the bars after the seed take the true range by the
// extremes, max(high, pc) - min(low, pc) NaN-ignoring, which equals the
// single-series rule on every bar with low <= high and no NaN.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel, bool lane_range = false);

// The options' checks first (InvalidOptions), then fewer than p + 1 bars
// (saturating) is NotEnoughData and low or close of another length
// InvalidInputs; then `compute`.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::chandelierexit
