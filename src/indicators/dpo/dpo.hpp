// Detrended price oscillator: an earlier price minus the simple moving
// average of the last `period` values, the earlier price lying
// dpo_period = period / 2 + 1 values before the newest one. The mean is a
// running sum times 1 / period; the mean itself is the optional output
// `sma`. n inputs give n - period outputs; the first belongs to input
// position `period`.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::dpo {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


// How many values before the newest the price term lies.
constexpr std::uint64_t shift_for(std::uint64_t period) { return period / 2 + 1; }

// The factor of the window sum, 1 / period.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    double multiplier = 0.0;          // 1 / period
    double sum = 0.0;                 // running window sum, never recomputed
    std::uint64_t dpo_period = 0;     // period / 2 + 1
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("multiplier", &IndicatorState::multiplier),
                               json::field("sum", &IndicatorState::sum),
                               json::field("dpo_period", &IndicatorState::dpo_period),
                               json::field("period", &IndicatorState::period));
    }

    // A copy of the last `period` values of `data` (internal error if shorter).
    static IndicatorState create(std::span<const double> data, std::uint64_t period, std::uint64_t dpo_period,
                                 double sum, double multiplier);

    // [dpo, sma], one value per new input each, sma empty unless optional
    // output 0 is selected. An empty slice is NotEnoughData, a state that
    // breaks its invariants InvalidIndicatorState; both leave it unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1, `real` of `period`
    // values and dpo_period = period / 2 + 1 (what every call checks), and
    // the multiplier of the period.
    json::state_check::Verdict check_window() const;
    json::state_check::Verdict validate() const;
};

// The steady state: `x` holds `period` history values, then `count` new
// ones; writes dpo (and sma unless null) and returns the running sum.
double advance(const double* x, std::size_t count, std::size_t period, std::size_t dpo_period, double sum,
               double multiplier, double* dpo_out, double* sma_out);

// A period below 1 (NaN included) is InvalidOptions, tested first.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::dpo
