// Annualised historical volatility: the population deviation of the last
// `period` simple returns, times the double nearest to sqrt(252). The returns
// live in a ring, their running sums in an embedded STDDEV state.
//
// A return has two arithmetic forms, both part of the results: the seed
// computes x[i] / x[i - 1] - 1, the streaming step (x - prev) / prev.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/state_record.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "indicators/stddev/stddev.hpp"
#include "json/json.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::volatility {

// One period of at least 1; the shortest series is the period plus two.
struct Options : options::Period<2> {};


// sqrt(252), bit pattern 402FBFBF7EBC755F.
inline constexpr double annualise = 15.874507866387544;

using ring_buffer::single_buffer::Buffer;

struct State {
    Buffer<double> buffer;         // the last p returns; full after the seed
    stddev::State stddev_state;    // running sum and sum of squares of them
    double prev_real = 0.0;        // last input consumed

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("stddev_state", &State::stddev_state),
                               json::field("prev_real", &State::prev_real));
    }

    // Seed from real[0 .. p]: returns 1 .. p in seed form, oldest in slot 0.
    // Needs p >= 1 and p + 1 values (internal error otherwise).
    static State init_state(std::span<const double> real, std::uint64_t p);
};

// The streaming step's output: the deviation of the window of returns whose
// sums (slid by stddev::slide) are given, scaled to a year.
inline double output_of(double sum, double sum_sq, double m) {
    double mean;
    return stddev::deviation(sum, sum_sq, m, mean) * annualise;
}

// Runs the streaming step over x[0 .. n - 1], writing one output each. The
// ring must be full and usable (checked by the caller).
void stream(State& st, const double* x, double* out, std::size_t n, double multiplier);

// 1 / period, the factor of the returns' mean and mean square; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// The state and the multiplier 1 / period.
struct IndicatorState : core::WithMultiplier<State, double> {
    // One output per new value; no new values is NotEnoughData and leaves the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Refuses a ring that the streaming step could not use: no slot, slots
    // that disagree with the capacity, positions outside it, or not full;
    // and a multiplier other than the reciprocal of its capacity (the period).
    json::state_check::Verdict validate() const;
};

// Whether a ring of returns can carry the streaming step.
json::state_check::Verdict check_ring(const Buffer<double>& ring);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::volatility
