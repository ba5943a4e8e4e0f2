// Fisher transform of the median price: each bar's (high + low) * 0.5 placed
// within the range of the last `period` medians, smoothed, clamped inside
// (-1, 1) and transformed by 0.5 ln((1 + v) / (1 - v)), smoothed once more.
// n bars give n - p + 1 values of `fisher` and of `fisher_signal` (the
// fisher value of the bar before), the first at bar p - 1.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/max/max.hpp"
#include "indicators/min/min.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::fisher {

// One period of at least 1 (a NaN one would leave a ring of no slots); the
// shortest series is the period itself.
struct Options : options::Period<0> {};

using Buffer = ring_buffer::single_buffer::Buffer<double>;

struct State {
    Buffer buffer;         // the last `period` medians, mirrored
    min::State min_state;  // the window's lowest median and its age
    max::State max_state;  // the window's highest median and its age
    double val1 = 0.0;     // the smoothed, clamped position of the last median
    double fish = 0.0;     // the last fisher value

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("min_state", &State::min_state),
                               json::field("max_state", &State::max_state), json::field("val1", &State::val1),
                               json::field("fish", &State::fish));
    }

    // Bars 0 .. p - 1 of a series of at least p bars (p >= 1): the window of
    // their medians, its extremes, and the first fisher value (to
    // fisher_out[0]; signal_out[0] gets 0). Internal error otherwise.
    static State init_state(common::Slice high, common::Slice low, std::uint64_t period, std::span<double> fisher_out,
                            std::span<double> signal_out);
};

struct IndicatorState {
    State state;
    std::uint64_t period = 0;
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the ring, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period));
    }

    // One value of each output per new bar; no bars is NotEnoughData, a low
    // series of another length InvalidInputs (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // A restored state must hold a window its period can use: period >= 1, a
    // mirrored ring of that capacity and ages below the period.
    json::state_check::Verdict validate() const;
};

// The outputs and state over a series of at least p bars, p >= 1. With
// `lane_log` (the multi-lane paths) the steps after the first take their
// logarithm from kernels::lane_math::ln, four at a time: within 2e-14 of log, so the
// values may differ from `indicator`'s in the last digits.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t period,
                                                   bool lane_log = false);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::fisher
