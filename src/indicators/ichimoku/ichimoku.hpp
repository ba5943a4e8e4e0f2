// Ichimoku cloud over high, low and close, with a short period s and a long
// period L: the conversion line (mid-range of the last s bars), the base
// line (of the last L), leading span A (their mean) and leading span B (the
// mid-range of the last 2L), and on request the lagging span (close itself).
// The values are not shifted in time: each belongs to the bar it is computed
// at; the display offsets are the info record's. Six window trackers (the
// embedded MIN and MAX states) carry the extremes.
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
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::ichimoku {

// The working options: short and long periods and the shortest series.
struct Params {
    std::uint64_t s = 0, l = 0, min_len = 0;
};

// A short period of at least 1 and a long one above it, tested on the values
// as given (NaN fails); the shortest series is trunc(long) + trunc(2 * long).
struct Options {
    static constexpr std::size_t count = 2;
    using Params = ichimoku::Params;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > o[0]; }
    static Params parse(std::span<const double> o) {
        const std::uint64_t l = math::to_period(o[1]);
        return {math::to_period(o[0]), l, math::sat_add(l, math::to_period(2.0 * o[1]))};
    }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    // Exact; reads the long period only.
    static math::MinLen min_data(std::span<const double> o) {
        return math::widen(math::to_period(o[1])) + math::widen(math::to_period(2.0 * o[1]));
    }
};

// Each window's length and length minus one: (s, s - 1), (L, L - 1), (2L, 2L - 1).
using Periods = std::array<std::array<std::uint64_t, 2>, 3>;
Periods periods_for(std::uint64_t s, std::uint64_t l);

struct State {
    min::State short_min_state;
    max::State short_max_state;
    min::State medium_min_state;
    max::State medium_max_state;
    min::State long_min_state;
    max::State long_max_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_min_state", &State::short_min_state),
                               json::field("short_max_state", &State::short_max_state),
                               json::field("medium_min_state", &State::medium_min_state),
                               json::field("medium_max_state", &State::medium_max_state),
                               json::field("long_min_state", &State::long_min_state),
                               json::field("long_max_state", &State::long_max_state));
    }

    // The warm-up over bars 0 to 2L - 2 of high and low (at least 2L - 1
    // values each): the short and medium trackers step from their first
    // whole windows on, and their lines are written into `conversion`,
    // `base` and `leading_span_a` wherever those slices (aligned to the end
    // of high) reach back to the bar. The long trackers hold the first bar
    // with the window's age, so the first steady step searches the first long
    // window whole.
    static State init_state(std::span<const double> high, std::span<const double> low, const Periods& periods,
                            std::span<double> conversion, std::span<double> base, std::span<double> leading_span_a);
};

// The steady steps over high and low, whose first 2L - 1 values are
// history: one step per later value, writing its four lines at the step's
// index of each output (conversion, base, leading spans A and B).
void cycle(const double* high, const double* low, std::size_t steps, const Periods& periods, State& st,
           double* conversion, double* base, double* span_a, double* span_b);

struct IndicatorState {
    Periods periods{};
    ring_buffer::SlidingWindow high;  // the last 2L - 1 highs, oldest first
    ring_buffer::SlidingWindow low;   // the last 2L - 1 lows, oldest first
    State state;
    // Working memory beside the windows, not saved: the candidates of the
    // short, medium and long windows.
    std::array<kernels::window_extremum::RangeCandidates, 3> candidates{};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("periods", &IndicatorState::periods),
                               json::field("high", &IndicatorState::high), json::field("low", &IndicatorState::low),
                               json::field("state", &IndicatorState::state));
    }

    // Keeps copies of the last 2L - 1 values of high and low (each must
    // hold that many).
    static IndicatorState create(std::span<const double> high, std::span<const double> low, const Periods& periods,
                                 const State& st);

    // Continues the three series: [conversion, base, leading_span_a,
    // leading_span_b, lagging_span], one value per new bar in the four lines,
    // the lagging span a copy of the new closes when selected, else empty.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with periods of the form
    // ((s, s - 1), (L, L - 1), (2L, 2L - 1)), 1 <= s <= L, windows of 2L - 1
    // values and each tracker's age below its window's length.
    json::state_check::Verdict validate() const;
};

// The computation after the checks.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Params& o,
                                                   common::OptionalOutputs sel);

// Outputs [conversion, base, leading_span_a, leading_span_b, lagging_span].
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ichimoku
