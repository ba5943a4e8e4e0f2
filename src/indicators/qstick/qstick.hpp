// QSTICK: the simple moving average of the candle body close - open over the
// last `period` bars, a running sum of the bodies times 1 / period. The
// state keeps the window's opens and closes and forms each leaving body from
// them. n bars give n - period outputs; the first belongs to bar `period`.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::qstick {

// One period of at least 1, tested before the series; the shortest series
// is the period plus one.
struct Options : options::Period<1> {
    static constexpr bool range_first = true;
};


// 1 / period, the factor of the bodies' mean; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

struct IndicatorState {
    ring_buffer::SlidingWindow open;   // the last `period` opens, oldest first
    ring_buffer::SlidingWindow close;  // the last `period` closes, oldest first
    std::uint64_t period = 0;
    double sum = 0.0;         // running sum of the window's bodies, never recomputed
    double multiplier = 0.0;  // 1 / period

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("open", &IndicatorState::open), json::field("close", &IndicatorState::close),
                               json::field("period", &IndicatorState::period), json::field("sum", &IndicatorState::sum),
                               json::field("multiplier", &IndicatorState::multiplier));
    }

    // Copies of the last `period` values of both series (internal error if shorter).
    static IndicatorState create(std::span<const double> open, std::span<const double> close, std::uint64_t period,
                                 double sum, double multiplier);

    // One output per new bar. No new open is NotEnoughData, a close series
    // of another length InvalidInputs, windows that do not match the period
    // InvalidIndicatorState; each leaves the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1, both windows
    // holding exactly `period` values and the period's multiplier.
    json::state_check::Verdict validate() const;
};

// The steady state: `o` and `c` hold `period` history values, then `count`
// new ones; returns the running sum.
double advance(const double* o, const double* c, std::size_t count, std::size_t period, double sum,
               double multiplier, double* out);

// The computation after the checks: period >= 1 and more bars than that, of
// equal lengths.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t p);

// [qstick]. A period below 1 (NaN included) is InvalidOptions, tested first.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::qstick
