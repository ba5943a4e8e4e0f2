// One-pole high-pass filter of one series: each value is the previous one
// scaled by alpha1 plus gain times the latest change of the input, with
// alpha1 = (1 - sin w) / cos w, w = 2 pi / period, and gain = (alpha1 + 1) / 2.
// The first `period` inputs warm the filter up from zeros (the first change
// is x[0] - 0); n inputs give n - period outputs, the first for position
// `period`. The roofing filter and the Hilbert transform run the same step
// as their first stage. The runs, the state record and the lanes are the
// recursive filters' (kernels/iir.hpp).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/iir.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::highpass {

// (alpha1, gain) of a truncated period: one sine-and-cosine evaluation.
using Multipliers = std::array<double, 2>;
Multipliers multipliers_for(std::uint64_t period);
// The gain that goes with alpha1.
inline double gain_for(double alpha1) { return (alpha1 + 1.0) * 0.5; }

// A restored pair that some period makes, where the period itself is not
// kept: alpha1 = tan(pi / 4 - pi / p) rises from period 2 on toward 1 and
// period 1 gives 1, so alpha1 lies between the values of periods 2 and 1,
// and is never -0.0 (only period 4 gives 0: +0.0 over a positive cosine);
// the gain is the one that goes with it.
json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field);

// The input term of a step: gain times the change of the input, a product
// rounded on its own. D is double or a lane pack.
template <class D>
inline D change_term(D x, D prev, D gain) {
    return gain * (x - prev);
}

// One step of the filter from its last value y1: fma(alpha1, y1, t).
template <class D>
inline D step(D y1, D alpha1, D t) {
    return kernels::lane_packs::fma(alpha1, y1, t);
}

// The running values.
struct State {
    double y1 = 0.0;         // the last filter value
    double prev_real = 0.0;  // the last input

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("y1", &State::y1), json::field("prev_real", &State::prev_real));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The high-pass filter as a recursive filter: the term gain * (x - prev),
// the step fma(alpha1, y1, term).
struct Filter {
    using Multipliers = highpass::Multipliers;
    using State = highpass::State;
    using Options = kernels::iir::Options<Filter>;
    static constexpr std::size_t values = 1, term_constants = 1, step_constants = 1;

    static Multipliers multipliers(std::uint64_t period) { return multipliers_for(period); }
    static std::array<double*, 1> fields(State& s) { return {&s.y1}; }
    static std::array<double, 1> term_constants_of(const Multipliers& m) { return {m[1]}; }
    static std::array<double, 1> step_constants_of(const Multipliers& m) { return {m[0]}; }
    template <class D>
    static D term(D prev, D x, const std::array<D, 1>& c) {
        return change_term(x, prev, c[0]);
    }
    template <class D>
    static D step(D (&v)[1], D t, const std::array<D, 1>& c) {
        v[0] = highpass::step(v[0], c[0], t);
        return v[0];
    }
    static json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
        return highpass::check_multipliers(m, field);
    }
};

using Options = Filter::Options;
using IndicatorState = kernels::iir::IndicatorState<Filter>;

// Outputs [highpass] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::highpass
