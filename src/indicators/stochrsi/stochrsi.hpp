// Stochastic RSI: each new value of Wilder's RSI placed within the range of
// the last `period` RSI values, on a scale of 0 to 100. n inputs give
// n - 2p values, the first at position 2p; the optional rsi gives the RSI
// from position p + 1 on (n - p - 1 values).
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
#include "indicators/max/max.hpp"
#include "indicators/min/min.hpp"
#include "indicators/rsi/rsi.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::stochrsi {

// One period of at least 1 (NaN fails: it would leave a ring of no slots);
// the shortest series is 2p + 1.
struct Options : options::Period<0> {
    static std::uint64_t min_len(const Params& p) { return math::sat_add(math::sat_mul(p.period, 2), 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[0])) * 2 + 1; }
};

// A range below this gives 0.
inline constexpr double epsilon = 2.220446049250313e-16;

using Buffer = ring_buffer::single_buffer::Buffer<double>;

struct State {
    Buffer buffer;         // the last `period` RSI values, mirrored
    min::State min_state;  // the window's lowest RSI value and its age
    max::State max_state;  // the window's highest RSI value and its age
    rsi::State rsi_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("min_state", &State::min_state),
                               json::field("max_state", &State::max_state),
                               json::field("rsi_state", &State::rsi_state));
    }

    // Seeds the RSI over inputs 0 .. p and runs it over p + 1 .. 2p - 1,
    // filling the window with the RSI of positions p .. 2p - 1; writes the
    // RSI of input i to rsi_out[i - (n - len)] where that is a slot. Needs
    // p >= 1 and 2p values (internal error otherwise).
    static State init_state(common::Slice x, std::uint64_t period, std::span<double> rsi_out);
};

struct IndicatorState {
    std::uint64_t period = 0;
    std::array<double, 2> multipliers{0.0, 0.0};  // ((p - 1) / p, 1 - (p - 1) / p)
    State state;
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the ring, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("period", &IndicatorState::period),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // One value per new input in each computed output; an empty slice is
    // NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state must hold a window its period can use: period >= 1,
    // a mirrored ring of that capacity, ages below the period, the RSI
    // multipliers of that period and RSI averages of a computed state.
    json::state_check::Verdict validate() const;
};

// The outputs and state over a series of more than 2p values, p >= 1.
std::pair<common::Outputs, IndicatorState> compute(common::Slice x, std::uint64_t period, common::OptionalOutputs sel);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::stochrsi
