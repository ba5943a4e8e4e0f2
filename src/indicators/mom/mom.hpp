// Momentum: x[t] - x[t - period] for every position t from `period` on. n
// inputs give n - period outputs.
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
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::mom {

inline constexpr std::size_t input_count = 1;

// One period of at least 1; the shortest series is the period plus one. The
// lane paths test the period before the lengths.
struct Options : options::Period<1> {
    static constexpr bool range_first = true;
    // The truncated period plus one, wrapping as an unsigned 64-bit sum (0
    // for a period of 2^64 or more).
    static math::MinLen min_data(std::span<const double> o) { return math::to_period(o[0]) + std::uint64_t{1}; }
};

// out[i] = x[i + period] - x[i] for i < count; long runs (or all, with
// `always_stream`) are written around the caches.
void differences(const double* x, std::size_t period, std::size_t count, double* out, bool always_stream = false);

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

    // [mom] with one value per new value. No new values is NotEnoughData
    // (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A period of at least 1 and exactly `period` values in `real`.
    json::state_check::Verdict validate() const;
};

// [mom] of n - p values. A period below 1 or NaN is InvalidOptions; fewer
// than p + 1 values (saturating) NotEnoughData. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::mom
