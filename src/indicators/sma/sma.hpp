// Simple moving average of one series: the mean of the last `period` values,
// carried forward as a running sum. n inputs give n - period outputs; the
// first belongs to input position `period`.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "ring_buffer/sliding_window.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::sma {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
};

// 1 / period, the window mean's factor; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// The record of a mean over the last `period` values: the window, its
// factor and the running sum. SMA's state; MD, which runs the same sum, keeps
// it too. `Module` names the internal error of a short series and supplies
// the continuation, batch(state, inputs, selection).
template <class Module>
struct WindowSum {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    double multiplier = 0.0;   // 1 / period, computed once
    double sum = 0.0;          // running window sum, carried forward, never recomputed
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &WindowSum::real),
                               json::field("multiplier", &WindowSum::multiplier),
                               json::field("sum", &WindowSum::sum), json::field("period", &WindowSum::period));
    }

    // The state of a finished run over `data`: keeps a copy of its last
    // `period` values. `data` shorter than `period` is an internal error.
    static WindowSum create(std::span<const double> data, std::uint64_t period, double sum, double multiplier) {
        ensure(period <= data.size(), Module::short_series);
        WindowSum s;
        s.real.assign(data.end() - static_cast<std::ptrdiff_t>(period), data.end());
        s.multiplier = multiplier;
        s.sum = sum;
        s.period = period;
        return s;
    }

    // Continues the series: one output per new value. An empty slice is
    // NotEnoughData, a state whose window does not match its period is
    // InvalidIndicatorState; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {}) {
        return Module::batch(*this, inputs, sel);
    }

    // Whether a restored state can be continued (see state_check).
    json::state_check::Verdict validate() const {
        if (period == 0) return json::state_check::period_below_one(period);
        if (auto v = json::state_check::check_length(real.size(), "real", period)) return v;
        return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
    }
};

struct Module;
using IndicatorState = WindowSum<Module>;
struct Module {
    static constexpr const char* short_series = "sma: series shorter than the period";
    static Result<common::Outputs> batch(IndicatorState& s, const common::Inputs<1>& inputs,
                                         common::OptionalOutputs sel);
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The steady-state step shared by every SMA path: `x` holds `period` history
// values followed by `count` new ones; writes `count` outputs and returns the
// running sum.
double advance(const double* x, double* out, std::size_t count, std::size_t period, double multiplier, double sum);

}  // namespace kelvox::indicators::sma
