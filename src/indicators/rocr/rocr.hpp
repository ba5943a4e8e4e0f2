// Rate of change ratio: x[t] / max(x[t - period], eps), with eps the double
// epsilon; a series that does not move gives 1. Its warm-up is `period`, not
// period + 1: a series of exactly `period` values gives an empty output.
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

namespace kelvox::indicators::rocr {

inline constexpr std::size_t input_count = 1;

// One period of at least 1; the shortest series is the period itself (its
// min_data exact).
using Options = options::Period<0>;

using kernels::lag_window::denominator;

// out[i] = x[i + period] / denominator(x[i]) for i < count; long runs (or
// all, with `always_stream`) are written around the caches.
void ratios(const double* x, std::size_t period, std::size_t count, double* out, bool always_stream = false);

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

    // [rocr] with one value per new value. No new values is NotEnoughData
    // (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A period of at least 1 and exactly `period` values in `real`.
    json::state_check::Verdict validate() const;
};

// [rocr] of n - p values (none when n = p). A period below 1 or NaN is
// InvalidOptions; fewer than p values NotEnoughData. The selection is not
// read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::rocr
