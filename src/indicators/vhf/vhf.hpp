// Vertical horizontal filter of one series: the range of the last `period`
// values (largest minus smallest) divided by the sum of the absolute
// differences of consecutive values over the last `period` steps, the
// divisor floored at the double epsilon. n inputs give n - period outputs;
// the first belongs to input position period.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "indicators/max/max.hpp"
#include "indicators/min/min.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "kernels/window_extremum.hpp"
#include "ring_buffer/sliding_window.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::vhf {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};

inline constexpr double floor_divisor = 2.220446049250313e-16;

// The divisor: the sum, or the floor when the sum is below it or NaN.
inline double divisor(double sum) { return sum >= floor_divisor ? sum : floor_divisor; }

struct State {
    min::State min_state;
    max::State max_state;
    double sum = 0.0;  // |x[i] - x[i-1]| over the last p steps, carried forward

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("min_state", &State::min_state),
                               json::field("max_state", &State::max_state), json::field("sum", &State::sum));
    }
    friend bool operator==(const State&, const State&) = default;
};

// The state at index p from real[0 ..= p]: the sum of the p differences and
// the extremes of real[1 ..= p]; writes the first output to out[0]. A series
// shorter than p + 1 or an empty out is an internal error.
State init_state(std::span<const double> real, std::uint64_t period, std::span<double> out);

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow real;  // the last p + 1 inputs, oldest first
    std::uint64_t period = 0;
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside `real`, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period));
    }

    // The state after a run over `series`: keeps a copy of its last p + 1
    // values. A shorter series is an internal error.
    static IndicatorState create(const State& state, std::span<const double> series, std::uint64_t period);

    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    json::state_check::Verdict validate() const;
};

// The whole run over x (at least p + 1 values) by the SIMD extremum kernel,
// when every value after the first is plain (no NaN, no zero): then it writes
// out[0 .. n - p - 1] and the final state exactly as the step-by-step run
// does and returns true. Otherwise it returns false, `out` partly written.
bool run_whole(std::span<const double> x, std::uint64_t period, double* out, State& state);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The steady steps: `w` holds p + 1 consumed values followed by `count` new
// ones; writes one output per new value. `width` is the search width of
// window_extremum (1, 4 or 8).
void advance(int width, const double* w, std::size_t count, std::uint64_t period, double* out, State& state);

// The same steps with the multi-lane paths' searches (one value at a time
// from the new value back while fewer than 14 values are older, else blocks
// of eight over the older values merged with the new value, both sides with
// ordered comparisons), which differ from the single-series ones on windows
// holding NaN.
void advance_lane_rule(const double* w, std::size_t count, std::uint64_t period, double* out, State& state);

// Width of the searches by period: the single-series run refreshes one at a
// time up to 13, in blocks of 4 up to 24 and of 8 beyond; the warm-up and
// the continuation use kernels::window_extremum::width_for.
constexpr int refresh_width(std::uint64_t period) { return period <= 13 ? 1 : (period <= 24 ? 4 : 8); }

}  // namespace kelvox::indicators::vhf
