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

namespace kelvox::indicators::md {

inline constexpr std::size_t input_count = 1;

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


// 1 / period, the window mean's factor; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    double multiplier = 0.0;   // 1 / period
    double sum = 0.0;          // running window sum, carried forward
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("multiplier", &IndicatorState::multiplier),
                               json::field("sum", &IndicatorState::sum),
                               json::field("period", &IndicatorState::period));
    }

    // The state after a run over `series`: a copy of its last `period`
    // values. A series shorter than the period is an internal error.
    static IndicatorState create(std::span<const double> series, std::uint64_t period, double sum, double multiplier);

    // One output per new value. No new values is NotEnoughData; a window that
    // does not match the period is InvalidIndicatorState; both leave the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    json::state_check::Verdict validate() const;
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
