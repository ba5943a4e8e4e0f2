// SMA envelope: the simple moving average of one series (middle) with bands
// a fixed fraction below and above it (lower, upper). The window sum runs
// forward, the mean is the sum times 1 / period computed once, the band is
// the fraction times the mean. n inputs give n - period values per output;
// the first belongs to input position `period`.
#pragma once
#include <array>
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

namespace kelvox::indicators::smaenvelope {

// 1 / period, the middle band's factor; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }
// percentage / 100, the bands' half width as a fraction of the middle band.
inline double band_factor_for(double percentage) { return percentage / 100.0; }

// A period of at least 1 and a percentage above 0 (NaN fails either); the
// shortest series is the period plus one.
struct Options : options::Period<1> {
    static constexpr std::size_t count = 2;
    struct Params {
        std::uint64_t period = 0;
        double band_factor = 0.0;  // percentage / 100
    };
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > 0.0; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), band_factor_for(o[1])}; }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1, percentage > 0";
    }
};

// One step's three values from the running sum: middle = mean * sum,
// band = fraction * middle, lower = middle - band, upper = middle + band,
// no operation fused. D is double or a lane pack.
template <class D>
struct Bands {
    D lower, middle, upper;
};
template <class D>
inline Bands<D> bands(D sum, D mean_factor, D band_factor) {
    const D middle = mean_factor * sum;
    const D band = band_factor * middle;
    return {middle - band, middle, middle + band};
}

struct IndicatorState {
    ring_buffer::SlidingWindow real;   // the last `period` inputs, oldest first
    double sum = 0.0;                  // running window sum, carried forward, never recomputed
    std::uint64_t period = 0;
    std::array<double, 2> multipliers{};  // 1 / period, percentage / 100

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real), json::field("sum", &IndicatorState::sum),
                               json::field("period", &IndicatorState::period),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // The state of a finished run over `data`: a copy of its last `period`
    // values. `data` shorter than `period` is an internal error.
    static IndicatorState create(std::span<const double> data, std::uint64_t period, double sum, double mean_factor,
                                 double band_factor);

    // Continues the series: [lower, middle, upper], one value per new input
    // each. An empty slice is NotEnoughData, a window that does not match the
    // period InvalidIndicatorState; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1, `real` holding
    // exactly `period` values and factors the options make (1 / period, a
    // percentage above 0 over 100).
    json::state_check::Verdict validate() const;
};

// The steady-state run shared by the single-series paths: `x` holds `period`
// history values, then `count` new ones; writes the three outputs and
// returns the running sum.
double advance(const double* x, std::size_t count, std::size_t period, double sum, double mean_factor,
               double band_factor, double* lower, double* middle, double* upper);

// Outputs [lower, middle, upper]. A period below 1 or a percentage not above
// 0 (NaN in either included) is InvalidOptions, tested first.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::smaenvelope
