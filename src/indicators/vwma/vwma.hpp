// Volume-weighted moving average: over the last `period` bars, the sum of
// close x volume divided by the sum of volume (0.0 where the volume sum is
// exactly zero). Both sums run forward. n bars give n - period outputs; the
// first belongs to bar `period`.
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

namespace kelvox::indicators::vwma {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


// The window sums; also the lane state of the multi-lane paths.
struct State {
    double sum = 0.0;      // close x volume over the window
    double vol_sum = 0.0;  // volume over the window

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("sum", &State::sum), json::field("vol_sum", &State::vol_sum));
    }
};

// The output of one step from the updated sums: sum / vol_sum, or +0.0 where
// vol_sum is zero of either sign. D is double or a lane pack.
template <class D>
inline D ratio(D sum, D vol_sum) {
    return vol_sum == D{} ? D{} : sum / vol_sum;
}

struct IndicatorState {
    ring_buffer::SlidingWindow close;   // the last `period` closes, oldest first
    ring_buffer::SlidingWindow volume;  // the last `period` volumes, oldest first
    State state;
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("close", &IndicatorState::close),
                               json::field("volume", &IndicatorState::volume),
                               json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period));
    }

    // The state of a finished run: copies of the last `period` values of
    // both series, which must hold that many (internal error otherwise).
    static IndicatorState create(std::span<const double> close, std::span<const double> volume,
                                 std::uint64_t period, const State& state);

    // Continues the series: one output per new bar. No new close is
    // NotEnoughData, a volume series of another length InvalidInputs, a
    // window that does not match the period InvalidIndicatorState; each
    // leaves the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1 and both windows
    // holding exactly `period` values.
    json::state_check::Verdict validate() const;
};

// The sums of the first `period` bars, from 0.0 left to right, each product
// formed and then added.
State seed(const double* close, const double* volume, std::size_t period);

// The steady-state run shared by the single-series paths: `c` and `v` hold
// `period` history values, then `count` new ones; returns the sums after
// the last step.
State advance(State st, const double* c, const double* v, std::size_t count, std::size_t period, double* out);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::vwma
