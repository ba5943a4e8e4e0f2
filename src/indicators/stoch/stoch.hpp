// The stochastic oscillator of one series of bars: the raw value places each
// close in the range of the last K bars' lowest low and highest high, in
// percent, ((close - min) * 100) / max(max - min, 2^-52); %K is the mean of
// the last KS raw values and %D the mean of the last D %K values, both as
// running sums over rings. The extremes are rolling window extrema (MIN's and
// MAX's states). The warm-up's first window ends at bar K + 1, so bars 0 and
// 1 reach no output; %K has n - K - KS values and %D n - S (S = K + KS + D),
// both ending at the last bar.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::stoch {

using ring_buffer::single_buffer::Buffer;

// Smallest range a raw value divides by (a NaN range also gives it).
inline constexpr double range_floor = 2.220446049250313e-16;

inline double raw(double close, double min, double max) {
    return ((close - min) * 100.0) / kernels::lane_packs::max_num(max - min, range_floor);
}

// 1 / period, the factor of the %K and %D means; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// The whole periods of an option set.
struct Periods {
    std::uint64_t k = 0, k_slow = 0, d = 0;

    // The sum S, saturating.
    std::uint64_t sum() const { return math::sat_add(math::sat_add(k, k_slow), d); }
};

// Three periods (k_period, k_slow, d_period), each at least 1 (NaN fails);
// the shortest series is S + 1 from the truncated periods.
struct Options {
    static constexpr std::size_t count = 3;
    using Params = Periods;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] >= 1.0 && o[2] >= 1.0; }
    static Params parse(std::span<const double> o) {
        return {math::to_period(o[0]), math::to_period(o[1]), math::to_period(o[2])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.sum(), 1); }
    static math::MinLen min_data(std::span<const double> o) {
        return math::widen(math::to_period(o[0])) + math::to_period(o[1]) + math::to_period(o[2]) + 1;
    }
    // The binding's own range test of `indicator`, in this module's words.
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "All periods must be >= 1";
    }
};

struct State {
    Buffer<double> prev_k;  // the last KS raw values
    Buffer<double> prev_d;  // the last D %K values
    min::State min_state;
    max::State max_state;
    double k_sum = 0.0;
    double d_sum = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("prev_k", &State::prev_k), json::field("prev_d", &State::prev_d),
                               json::field("min_state", &State::min_state), json::field("max_state", &State::max_state),
                               json::field("k_sum", &State::k_sum), json::field("d_sum", &State::d_sum));
    }

    // The warm-up over bars 0 .. S - 1: writes the first D %K values to
    // k_out[0 .. D - 1] and returns the state with both rings full. Needs
    // periods of at least 1, S bars and D slots (internal error otherwise).
    static State init_state(const common::Inputs<3>& inputs, const Periods& p, std::span<double> k_out);
};

// The steady state over `steps` bars: high and low hold K - 1 bars of
// history, then the new bars (bar j's window is high[j .. j + K - 1]); close
// holds the new closes. Writes k_out[j] and d_out[j], the means by the
// multipliers m_k and m_d; advances `st`, whose rings must be full.
void cycle(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t k_period,
           double m_k, double m_d, State& st, double* k_out, double* d_out);

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow high;  // the last K highs, oldest first
    ring_buffer::SlidingWindow low;   // the last K lows, oldest first
    std::pair<double, double> multipliers;
    std::uint64_t k_period = 0;
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the windows, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("k_period", &IndicatorState::k_period));
    }

    // The state after a run: copies of the last K highs and lows (internal
    // error when the series are shorter).
    static IndicatorState create(State st, common::Slice high, common::Slice low, const Periods& p);

    // [%K, %D], one value each per new bar. No new bars is NotEnoughData, a
    // low or close series of another length InvalidInputs, a state that does
    // not hold together InvalidIndicatorState; each leaves the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // k_period at least 1, windows of k_period values, trails below it, both
    // rings full with at least one slot, and the multipliers of the rings'
    // capacities (the slowing and %D periods).
    json::state_check::Verdict validate() const;
};

// The computation for periods already checked and series of at least S + 1
// bars of equal length. Outputs: [%K (n - K - KS values), %D (n - S)].
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Periods& p);

// The options' checks first (InvalidOptions), then a high series shorter
// than S + 1 is NotEnoughData and a low or close series of another length
// InvalidInputs; then `compute`.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::stoch
