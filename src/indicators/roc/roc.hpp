// Rate of change: (x[t] - x[t - period]) / max(x[t - period], eps), a plain
// ratio (a rise from 100 to 105 gives 0.05), with eps the double epsilon; on
// request also the difference x[t] - x[t - period] as `mom`. n inputs give
// n - period outputs.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/lag_window.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::roc {

inline constexpr std::size_t input_count = 1;

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {
    // The truncated period plus one, wrapping as an unsigned 64-bit sum (0
    // for a period of 2^64 or more).
    static math::MinLen min_data(std::span<const double> o) { return math::to_period(o[0]) + std::uint64_t{1}; }
};

using kernels::lag_window::denominator;

// roc_out[i] = (x[i + period] - x[i]) / denominator(x[i]) and, when mom_out
// is not null, mom_out[i] = the difference, for i < count; long runs (or all,
// with `always_stream`) are written around the caches.
void rates(const double* x, std::size_t period, std::size_t count, double* roc_out, double* mom_out,
           bool always_stream = false);

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period));
    }

    // The state of a run over `data`: a copy of its last `period` values.
    static IndicatorState create(common::Slice data, std::uint64_t period);

    // [roc, mom] with one value per new value, mom empty unless optional
    // output 0 is selected. No new values is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A period of at least 1 and exactly `period` values in `real`.
    json::state_check::Verdict validate() const;
};

// [roc, mom] of n - p values each (mom empty when not selected). A period
// below 1 or NaN is InvalidOptions; fewer than p + 1 values (saturating)
// NotEnoughData.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::roc
