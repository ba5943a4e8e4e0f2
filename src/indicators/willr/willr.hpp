// Williams %R of one series of bars: where the close stands below the highest
// high of the last `period` bars, relative to the range down to their lowest
// low, in percent: ((max - close) * 100) / (max - min), 0 at the highest
// high and 100 at the lowest low; +0.0 where the range is below 2^-52 in
// magnitude. The two extremes are rolling window extrema (MIN's and MAX's
// states): a new bar at or beyond an extreme takes it over, and a window is
// searched again only when its extreme leaves it. The window extremes are
// the optional outputs `min` and `max`, one value more than `willr` (the
// first window's, at bar period - 1).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/window_extremum.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::willr {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};

// A range below this in magnitude gives 0.
inline constexpr double range_floor = 2.220446049250313e-16;

// %R of a close against the window's extremes.
inline double value(double max, double min, double close) {
    const double range = max - min;
    return std::fabs(range) < range_floor ? 0.0 : ((max - close) * 100.0) / range;
}

// The two rolling extremes, {min_state, max_state}: the lowest low and the
// highest high. Range::first gives those of the first window, bars
// 0 .. period - 1.
using State = kernels::window_extremum::Range;

// The steady state over `steps` bars: high and low hold period - 1 bars of
// history, then the new bars (step i's window is high[i .. i + period - 1]);
// close holds the new bars' closes. Writes willr[i] and, where not null,
// the window's extremes to min_out[i] and max_out[i]; advances `st`.
void advance(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t period,
             State& st, double* willr, double* min_out, double* max_out);

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow high;  // the last period highs, oldest first
    ring_buffer::SlidingWindow low;   // the last period lows, oldest first
    std::uint64_t period = 0;
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the windows, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low),
                               json::field("period", &IndicatorState::period));
    }

    // The state after a run: copies of the last period highs and lows
    // (internal error when the series are shorter).
    static IndicatorState create(const State& st, common::Slice high, common::Slice low, std::uint64_t period);

    // One value of each requested output per new bar. No new bars is
    // NotEnoughData, a low or close series of another length InvalidInputs,
    // a state that does not hold together InvalidIndicatorState; each leaves
    // the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // Period at least 1, windows of exactly period values, trails below the period.
    json::state_check::Verdict validate() const;
};

// The computation for a checked period over series of at least p + 1 bars
// of equal length. Outputs: [willr (n - p), min, max (n - p + 1 each, empty
// unless selected: entry 0 selects min, entry 1 max)].
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t period,
                                                   common::OptionalOutputs sel);

// The options' checks first (InvalidOptions), then a high series shorter
// than p + 1 is NotEnoughData and a low or close series of another length
// InvalidInputs; then `compute`.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::willr
