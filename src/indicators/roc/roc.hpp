// Rate of change: (x[t] - x[t - period]) / max(x[t - period], eps), a plain
// ratio (a rise from 100 to 105 gives 0.05), with eps the double epsilon; on
// request also the difference x[t] - x[t - period] as `mom`. n inputs give
// n - period outputs.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/lag_window.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::roc {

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

// ROC on the lag window (kernels/lag_window.hpp): the rates, and the
// differences where optional output 0 is selected.
struct Pairs {
    static constexpr std::size_t outputs = 2;
    static void compute(const double* x, std::size_t period, std::size_t count, const kernels::lag_window::Outs<2>& out,
                        bool always_stream = false) {
        rates(x, period, count, out[0], out[1], always_stream);
    }
};

// The last `period` inputs, oldest first, and the period. A continuation
// gives [roc, mom] with one value per new value, mom empty unless optional
// output 0 is selected; no new values is NotEnoughData (state unchanged).
using IndicatorState = kernels::lag_window::PairRecord<Pairs>;

// [roc, mom] of n - p values each (mom empty when not selected). A period
// below 1 or NaN is InvalidOptions; fewer than p + 1 values (saturating)
// NotEnoughData.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::roc
