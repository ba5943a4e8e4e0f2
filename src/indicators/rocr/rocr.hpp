// Rate of change ratio: x[t] / max(x[t - period], eps), with eps the double
// epsilon; a series that does not move gives 1. Its warm-up is `period`, not
// period + 1: a series of exactly `period` values gives an empty output.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/lag_window.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::rocr {

// One period of at least 1; the shortest series is the period itself (its
// min_data exact).
using Options = options::Period<0>;

using kernels::lag_window::denominator;

// out[i] = x[i + period] / denominator(x[i]) for i < count; long runs (or
// all, with `always_stream`) are written around the caches.
void ratios(const double* x, std::size_t period, std::size_t count, double* out, bool always_stream = false);

// ROCR on the lag window (kernels/lag_window.hpp): one output, the ratios.
struct Pairs {
    static constexpr std::size_t outputs = 1;
    static void compute(const double* x, std::size_t period, std::size_t count, const kernels::lag_window::Outs<1>& out,
                        bool always_stream = false) {
        ratios(x, period, count, out[0], always_stream);
    }
};

// The last `period` inputs, oldest first, and the period. A continuation
// gives [rocr] with one value per new value; no new values is NotEnoughData
// (state unchanged).
using IndicatorState = kernels::lag_window::PairRecord<Pairs>;

// [rocr] of n - p values (none when n = p). A period below 1 or NaN is
// InvalidOptions; fewer than p values NotEnoughData. The selection is not
// read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::rocr
