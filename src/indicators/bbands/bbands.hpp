// Bollinger bands of one series: the mean of the last `period` values (the
// middle band) and the bands `std_dev` population deviations above and below
// it, fma(+-std_dev, deviation, mean). The window's sum and sum of squares
// run as STDDEV's do (its record, slide and floored deviation); the seed
// window produces no output, so n inputs give n - period values per band.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/stddev/stddev.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::bbands {

// A period of at least 1 and a width above 0 (NaN fails either); the
// shortest series is the period plus one.
struct Options : options::PeriodAndValue<1> {
    // The binding's own range test of `indicator`, in this module's words.
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1, std_dev > 0";
    }
};

// The factor of the window's sums, 1 / period.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// The seed of the single series and of the series of a multi-asset run: the
// window's values and their plain (rounded) squares added in index order.
stddev::State seed(const double* x, std::size_t count);

// The steady state: x holds `period` values of history, then `steps` new
// ones; writes the three bands of each step and advances `st`.
void advance(const double* x, std::size_t period, std::size_t steps, double multiplier, double std_dev,
             stddev::State& st, double* lower, double* middle, double* upper);

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    stddev::State state;
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 1 / period
    double std_dev = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real), json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period),
                               json::field("multiplier", &IndicatorState::multiplier),
                               json::field("std_dev", &IndicatorState::std_dev));
    }

    // The state after a run over `real`: a copy of its last `period` values
    // (internal error when the series is shorter).
    static IndicatorState create(common::Slice real, std::uint64_t period, stddev::State st, double multiplier,
                                 double std_dev);

    // [lower, middle, upper], one value each per new input, with the stored
    // multiplier and width. No new values is NotEnoughData, a window that
    // does not match the period InvalidIndicatorState; both leave the state
    // unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Period at least 1 and a window of exactly `period` values (what every
    // call checks); the multiplier of that period and a width above 0, as
    // the options give it.
    json::state_check::Verdict check_window() const;
    json::state_check::Verdict validate() const;
};

// The options' checks first (InvalidOptions); NotEnoughData unless the
// series holds more than p values.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::bbands
