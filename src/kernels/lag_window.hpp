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
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/packs.hpp"
#include "kernels/streamed_output.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::kernels::lag_window {

// The divisor of a rate (ROC's and ROCR's): the older value, floored at the
// double epsilon NaN-ignoring (a NaN, zero, negative or tiny older value
// divides by 2^-52).
inline double denominator(double old) { return lane_packs::max_num(old, std::numeric_limits<double>::epsilon()); }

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

// An indicator of the first kind (MOM, ROC, ROCR) describes its outputs
// once:
//
//   struct Pairs {
//       static constexpr std::size_t outputs = 2;  // the first required, output j > 0 selected by entry j - 1
//       // The outputs of positions j < count from x[j] and x[j + period]; out[j]
//       // is null where output j is not selected; long runs (or all, with
//       // `always_stream`) written around the caches.
//       static void compute(const double* x, std::size_t period, std::size_t count,
//                           const Outs<outputs>& out, bool always_stream = false);
//   };
//
// and takes its record, its computation and its lane driver (lag_lanes.hpp)
// from here.
template <std::size_t K>
using Outs = std::array<double*, K>;

// Outputs of `count` values each, the optional ones empty unless selected.
template <std::size_t K>
common::Outputs make_outputs(std::size_t count, common::OptionalOutputs sel) {
    common::Outputs o;
    o.emplace_back(count);
    for (std::size_t j = 1; j < K; ++j) o.emplace_back(sel.get(j - 1) ? count : 0);
    return o;
}

// Where each output's slots start at position `from` (null: not selected).
template <std::size_t K>
Outs<K> at(common::Outputs& rows, std::size_t from) {
    Outs<K> o;
    for (std::size_t j = 0; j < K; ++j) o[j] = rows[j].empty() ? nullptr : rows[j].data() + from;
    return o;
}

// The record: the last `period` inputs, oldest first, and the period.
template <class P>
struct PairRecord {
    ring_buffer::SlidingWindow real;
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &PairRecord::real), json::field("period", &PairRecord::period));
    }

    // The record of a run over `data`: a copy of its last `period` values.
    static PairRecord create(common::Slice data, std::uint64_t period) {
        return PairRecord{tail(data, period), period};
    }

    // The outputs with one value per new value, the optional ones empty
    // unless selected. No new values is NotEnoughData (record unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {}) {
        const std::size_t p = period;
        return advance(real, period, inputs[0], [p, sel](const double* c, std::size_t m) {
            common::Outputs outputs = make_outputs<P::outputs>(m, sel);
            P::compute(c, p, m, at<P::outputs>(outputs, 0));
            return outputs;
        });
    }

    // A period of at least 1 and exactly `period` values in `real`.
    json::state_check::Verdict validate() const { return lag_window::validate(real, "real", period); }
};

// The whole run over x (x.size() >= period): n - period values per output.
template <class P>
std::pair<common::Outputs, PairRecord<P>> pair_run(common::Slice x, std::uint64_t period,
                                                   common::OptionalOutputs sel) {
    ensure(period <= x.size(), "lag window: series shorter than the window");
    common::Outputs outputs = make_outputs<P::outputs>(x.size() - period, sel);
    P::compute(x.data(), period, x.size() - period, at<P::outputs>(outputs, 0));
    return {std::move(outputs), PairRecord<P>::create(x, period)};
}

// The computation: the option facts `O` opening (one period), then the run.
template <class P, class O>
Result<std::pair<common::Outputs, PairRecord<P>>> pair_indicator(const common::Inputs<1>& inputs,
                                                                 std::span<const double> options,
                                                                 common::OptionalOutputs sel) {
    const auto checked = options::check<O>(inputs, options);
    if (!checked) return checked.error();
    return pair_run<P>(inputs[0], checked->period, sel);
}

}  // namespace kelvox::kernels::lag_window
