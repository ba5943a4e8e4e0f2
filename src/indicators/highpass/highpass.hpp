// One-pole high-pass filter of one series: each value is the previous one
// scaled by alpha1 plus gain times the latest change of the input, with
// alpha1 = (1 - sin w) / cos w, w = 2 pi / period, and gain = (alpha1 + 1) / 2.
// The first `period` inputs warm the filter up from zeros (the first change
// is x[0] - 0); n inputs give n - period outputs, the first for position
// `period`. The roofing filter and the Hilbert transform run the same step
// as their first stage.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::highpass {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// (alpha1, gain) of a truncated period: one sine-and-cosine evaluation.
using Multipliers = std::array<double, 2>;
Multipliers multipliers_for(std::uint64_t period);
// The gain that goes with alpha1.
inline double gain_for(double alpha1) { return (alpha1 + 1.0) * 0.5; }

// A restored pair that some period makes, where the period itself is not
// kept: alpha1 = tan(pi / 4 - pi / p) rises from period 2 on toward 1 and
// period 1 gives 1, so alpha1 lies between the values of periods 2 and 1;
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

    // Steps over x[0 .. n) without output.
    void skip(const double* x, std::size_t n, const Multipliers& m);
    // Steps over x[0 .. n), writing each filter value to out[i].
    void advance(const double* x, double* out, std::size_t n, const Multipliers& m);
};

struct IndicatorState {
    Multipliers multipliers{0.0, 0.0};  // (alpha1, gain)
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // One value per new input; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // The step reads no window: any running values carry on; the
    // multipliers must be a pair a period makes.
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return check_multipliers(multipliers, "multipliers");
    }
};

// The state after the warm-up over x[0 .. min(period, n)) from zeros.
State warm_up(common::Slice x, std::uint64_t period, const Multipliers& m);

// Outputs [highpass] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::highpass
