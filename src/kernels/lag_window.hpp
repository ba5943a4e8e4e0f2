// The window of the indicators that compare each value with the one `period`
// positions earlier (momentum, rate of change and its ratio) or run over the
// last `period` one-step changes (CMO, efficiency ratio): they keep the last
// `period + Extra` inputs, oldest first, in a sliding window (Extra is 0 for
// the first kind, 1 for the second, whose changes need one value more). A
// continuation appends the new values behind them, computes every output
// from that one run (output j pairs c[j] with c[j + period]) and keeps the
// last `period + Extra` values.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/types.hpp"
#include "kernels/streamed_output.hpp"
#include "json/state_check.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::kernels::lag_window {

// The divisor of a rate (ROC's and ROCR's): the older value, floored at the
// double epsilon NaN-ignoring (a NaN, zero, negative or tiny older value
// divides by 2^-52).
inline double denominator(double old) { return math::max_num(old, std::numeric_limits<double>::epsilon()); }

// Where a unit of a multi-lane run joins the lanes: its period rounded up to
// a multiple of 64, or the series' end. Its warm-up computes the values
// before that point itself (at most 63, each by the same loop), so option
// sets whose periods differ a little join together, in one scheduler step
// instead of one step per period.
inline std::uint64_t join_point(std::uint64_t period, std::uint64_t length) {
    const std::uint64_t rounded = period % 64 ? period + (64 - period % 64) : period;
    return rounded < period || rounded > length ? length : rounded;
}

// A copy of the last `period + Extra` values of `x`; `x` shorter than that is
// an internal error.
template <std::uint64_t Extra = 0>
std::vector<double> tail(common::Slice x, std::uint64_t period) {
    const std::uint64_t length = math::sat_add(period, Extra);
    ensure(length <= x.size(), "lag window: series shorter than the window");
    return std::vector<double>(x.end() - static_cast<std::ptrdiff_t>(length), x.end());
}

// Whether a window can be continued: a period of at least 1 and exactly
// `period + Extra` values.
template <std::uint64_t Extra = 0>
bool usable(const ring_buffer::SlidingWindow& window, std::uint64_t period) {
    return period != 0 && static_cast<std::uint64_t>(window.size()) == math::sat_add(period, Extra);
}

// The restored-state check of `usable`, the window being the state's field
// named `field`.
template <std::uint64_t Extra = 0>
json::state_check::Verdict validate(const ring_buffer::SlidingWindow& window, std::string_view field,
                                          std::uint64_t period) {
    if (period == 0) return json::state_check::period_below_one(period);
    return json::state_check::check_length(window.size(), field, math::sat_add(period, Extra));
}

// Continues the window over `y`: `compute(c, m)` gets the joined buffer
// (period + Extra history values, then the m new ones) and returns the
// outputs. No new values is NotEnoughData and a window that does not match
// its period InvalidIndicatorState; both leave the window unchanged.
template <std::uint64_t Extra = 0, class F>
Result<common::Outputs> advance(ring_buffer::SlidingWindow& real, std::uint64_t period, common::Slice y, F&& compute) {
    if (y.empty()) return IndicatorError::NotEnoughData;
    if (!usable<Extra>(real, period)) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = y.size();
    return real.slide(y, [&](const double* c) { return compute(c, m); });
}

// One output per position from the value `period` positions ahead and the
// value itself: out[j] = f(x[j + period], x[j]) for j < count. No dependence
// between positions, so the loop runs several at once; long outputs (or all,
// when `always_stream`, for a caller that writes many outputs side by side)
// are streamed.
template <class F>
void pairs(const double* x, std::size_t period, std::size_t count, double* out, F f, bool always_stream = false) {
    const double* ahead = x + period;
    streamed_output::write<1>(
        {out}, count, [=](std::size_t i) { return std::array<double, 1>{f(ahead[i], x[i])}; }, always_stream);
}

// The whole run of such a map over x (x.size() >= period): one output.
template <class F>
common::Outputs pair_outputs(common::Slice x, std::uint64_t period, F f) {
    ensure(period <= x.size(), "lag window: series shorter than the window");
    common::Outputs outputs;
    outputs.emplace_back(x.size() - period);
    pairs(x.data(), period, x.size() - period, outputs[0].data(), f);
    return outputs;
}

// `advance` for an indicator of one output: `fill(c, out, m)` writes the m
// outputs of the joined buffer c.
template <std::uint64_t Extra = 0, class Fill>
Result<common::Outputs> advance_one(ring_buffer::SlidingWindow& real, std::uint64_t period, common::Slice y,
                                    Fill&& fill) {
    return advance<Extra>(real, period, y, [&fill](const double* c, std::size_t m) {
        common::Outputs outputs;
        outputs.emplace_back(m);
        fill(c, outputs[0].data(), m);
        return outputs;
    });
}

// The continuation of a pair map over y, as `advance`.
template <class F>
Result<common::Outputs> advance_pairs(ring_buffer::SlidingWindow& real, std::uint64_t period, common::Slice y, F f) {
    return advance_one(real, period, y,
                       [period, f](const double* c, double* out, std::size_t m) { pairs(c, period, m, out, f); });
}

}  // namespace kelvox::kernels::lag_window
