// Momentum: x[t] - x[t - period] for every position t from `period` on. n
// inputs give n - period outputs.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/lag_window.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::mom {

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

// MOM on the lag window (kernels/lag_window.hpp): one output, the differences.
struct Pairs {
    static constexpr std::size_t outputs = 1;
    static void compute(const double* x, std::size_t period, std::size_t count, const kernels::lag_window::Outs<1>& out,
                        bool always_stream = false) {
        differences(x, period, count, out[0], always_stream);
    }
};

// The last `period` inputs, oldest first, and the period. A continuation
// gives [mom] with one value per new value; no new values is NotEnoughData
// (state unchanged).
using IndicatorState = kernels::lag_window::PairRecord<Pairs>;

// [mom] of n - p values. A period below 1 or NaN is InvalidOptions; fewer
// than p + 1 values (saturating) NotEnoughData. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::mom
