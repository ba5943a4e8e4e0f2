// Mean absolute deviation of the last `period` values from their own mean,
// with the mean as an optional output. The window sum runs; the deviation is
// summed over the whole window again for every output, in a fixed lane order
// (1, 4 or 8 partial sums by period) that decides the last bits.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "ring_buffer/sliding_window.hpp"
#include "math/period.hpp"
#include "core/types.hpp"
#include "indicators/sma/sma.hpp"

namespace kelvox::indicators::md {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


// 1 / period, the window mean's factor; every path takes it from here.
using sma::multiplier_for;

// SMA's record (the window, 1 / period and the running sum) with MD's
// continuation.
struct Module;
using IndicatorState = sma::WindowSum<Module>;
struct Module {
    static constexpr const char* short_series = "md: series shorter than the period";
    static Result<common::Outputs> batch(IndicatorState& s, const common::Inputs<1>& inputs,
                                         common::OptionalOutputs sel);
};

// Partial-sum width of the deviation pass for a window of p values.
constexpr std::size_t lane_width(std::uint64_t p) { return p <= 4 ? 1 : p <= 200 ? 4 : 8; }

// The window kernel with N partial sums: for every position t from `period`
// to the end of `series`, slides the sum and writes md[t - period] and, when
// `sma` is not empty, sma[t - period]. Returns the new sum.
template <std::size_t N>
double cycle_md(std::span<const double> series, std::uint64_t period, std::span<double> md, std::span<double> sma,
                double sum, double multiplier);

// cycle_md with the width that the period selects.
double run_cycle(std::span<const double> series, std::uint64_t period, std::span<double> md, std::span<double> sma,
                 double sum, double multiplier);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::md
