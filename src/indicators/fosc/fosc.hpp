// Forecast oscillator: how far, in percent of the value, each value lies from
// the forecast (TSF) that the previous step made for it. It runs LINREG's
// fit (linreg::State) and keeps the last forecast beside it. n inputs give
// n - p - 1 fosc values, the first belonging to input p + 1; the optional
// outputs [tsf, linreg, linregslope, linregintercept] start one input
// earlier (n - p values) in `indicator`, and are as long as fosc in a
// continuation.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/linreg/linreg.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::fosc {

// One period of at least 1; the shortest series is the period plus two.
struct Options : options::Period<2> {};


struct State {
    linreg::State linreg_state;
    double tsf = 0.0;  // the forecast the last step made for the next value

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("linreg_state", &State::linreg_state), json::field("tsf", &State::tsf));
    }

    // The warm-up of period p over `series` (at least p + 1 values, p >= 1):
    // the seed over inputs 1 to p - 1, then the single-series step with input
    // p as the new value and input 1 leaving. Each optional slice (tsf, linreg,
    // linregslope, linregintercept; empty when not produced) that reaches
    // back to input p, its last element belonging to the newest input, gets
    // that step's value there.
    static State init_state(std::span<const double> series, std::uint64_t period, std::span<double> tsf,
                            std::span<double> linreg, std::span<double> slope, std::span<double> intercept);
};

// The steady-state loop of the single-series paths: values[0] is the oldest
// value of the first window and `st` holds the sums over values[0 .. p - 2]
// and the forecast for values[p - 1]. Step j takes values[p - 1 + j] as the
// new value x and drops values[j]; fosc[j] = ((x - forecast) * 100) / x, then
// the single-series fit of the window ending at x gives the next forecast
// and the optional values (element j of every non-null sink). Returns the
// state after the last step.
State cycle(const double* values, std::size_t steps, std::uint64_t period, State st, double* fosc,
            const linreg::Sinks& optional);

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow real;  // the last p - 1 inputs, oldest first
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period));
    }

    // The state of a finished run: `st` and a copy of the series' last p - 1
    // values (the series must hold that many).
    static IndicatorState create(const State& st, std::span<const double> series, std::uint64_t period);

    // Continues the series: [fosc, tsf, linreg, linregslope,
    // linregintercept], one value per new input each (unselected optional
    // ones empty); the first fosc value measures the first new value against
    // the stored forecast. An empty slice is NotEnoughData and leaves the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1, exactly p - 1 values
    // in `real` and the fit's constants of p; the sums and the forecast are
    // taken as stored.
    json::state_check::Verdict validate() const;
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::fosc
