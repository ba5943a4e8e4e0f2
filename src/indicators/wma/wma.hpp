// Linearly weighted moving average of one series (weights 1 for the oldest up
// to p for the newest of the last p values, divided by p(p + 1)/2), with the
// plain window mean as optional output `sma`. n inputs give n - p outputs;
// the first belongs to input position p.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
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

namespace kelvox::indicators::wma {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
};

// The running sums of one weighted window. Lane paths keep one per lane and
// HMA embeds two (full and half window).
struct State {
    double sum = 0.0;           // plain sum of the window
    double weighted_sum = 0.0;  // sum of k * x_k, k = 1 for the oldest up to the window length

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("sum", &State::sum),
                               json::field("weighted_sum", &State::weighted_sum));
    }

    // The sums of a whole slice, accumulated from 0.0 left to right, each
    // product (i + 1) * values[i] formed and then added. Empty gives zeros.
    static State init_state(std::span<const double> values);

    // Drops the oldest value's weight and enters x_new with the top weight:
    // weighted_sum = (weighted_sum - sum) + weight * x_new, using the sum of
    // the window before this step.
    void advance_weighted(double x_new, double weight) { weighted_sum = (weighted_sum - sum) + weight * x_new; }
    // sum = sum + (x_new - x_old), the difference formed first.
    void advance_sum(double x_new, double x_old) { sum = sum + (x_new - x_old); }
    // Both, in that order.
    void step(double x_new, double x_old, double weight) {
        advance_weighted(x_new, weight);
        advance_sum(x_new, x_old);
    }
};

// The constants of one period p, all in double precision. Saved states hold
// them as the array [inv_period, weight_total, top_weight].
struct Multipliers {
    double inv_period = 0.0;    // 1/p, the factor of the window mean
    double weight_total = 0.0;  // ((p + 1) * p) * 0.5, the divisor of the weighted sum
    double top_weight = 0.0;    // p, the weight of the newest value
};
Multipliers multipliers_for(std::uint64_t period);
// Restored constants must be those of their period, bit for bit; `field`
// names them in the message ("multipliers[1]").
json::state_check::Verdict check_multipliers(const Multipliers& found, std::string_view field, std::uint64_t period);

// The steady-state run shared by the single-series paths: for each i,
// x_new[i] enters and x_old[i] leaves the window; writes wma_out[i] and, when
// sma_out is not null, sma_out[i]. Returns the sums after the last step.
State advance(State st, const Multipliers& mult, const double* x_new, const double* x_old, std::size_t count,
              double* wma_out, double* sma_out);

struct IndicatorState {
    ring_buffer::SlidingWindow real;          // the last `period` inputs, oldest first
    Multipliers multipliers;
    State state;
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period));
    }

    // The state of a finished run: a copy of the last `period` values of
    // `series`, which must hold that many (internal error otherwise).
    static IndicatorState create(std::span<const double> series, const Multipliers& multipliers,
                                 std::uint64_t period, const State& state);

    // Continues the series: [wma, sma] with one value per new input each, sma
    // empty unless optional output 0 is selected. An empty slice is
    // NotEnoughData, a window that does not match the period is
    // InvalidIndicatorState; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Whether a restored state can be continued: period >= 1, `real`
    // holding exactly `period` values and the period's multipliers. Sums are
    // taken as stored.
    json::state_check::Verdict validate() const;
};

// Outputs [wma, sma]; sma is empty unless optional output 0 is selected.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::wma

namespace kelvox::json {

// The multipliers keep the three-element array form of saved states.
template <>
struct Codec<indicators::wma::Multipliers> {
    using Array = std::array<double, 3>;
    static void write(std::string& out, const indicators::wma::Multipliers& m) {
        json::write(out, Array{m.inv_period, m.weight_total, m.top_weight});
    }
    static void read(Reader& r, indicators::wma::Multipliers& m) {
        Array a{};
        json::read(r, a);
        m = {a[0], a[1], a[2]};
    }
};

}  // namespace kelvox::json
