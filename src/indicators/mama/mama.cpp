/*
 * Computes the mama and fama averages after the hd warm-up. init_state seeds the hd state from the
 * leading values and both averages from the value at warm_up_length, then steps that one value
 * into output slot 0. indicator continues the remaining inputs from slot 1, and batch_indicator
 * runs a stored state over new data from slot 0. Every step goes through cycle, which hands the
 * work to the shared cycle_lanes kernel with this file's Shape.
 */
#include "indicators/mama/mama.hpp"

#include <string>

#include "core/internal_error.hpp"
#include "kernels/cycle_lanes.hpp"

namespace kelvox::indicators::mama {

State State::init_state(common::Slice values, const Areas& out, double fast, double slow) {
    // The value at index warm_up_length must exist because it seeds both averages and is stepped
    // at once. That first step writes through out[0] and out[1], so both must be set.
    ensure(values.size() > hd::warm_up_length && out[0] != nullptr && out[1] != nullptr,
           "mama: index out of range: the warm-up needs 23 values");
    State s;
    s.hd = hd::State::init_state(values);
    s.mama = s.fama = values[hd::warm_up_length];
    // Stepping the seed value itself gives output slot 0. With n inputs there are n -
    // warm_up_length outputs.
    cycle(values.data() + hd::warm_up_length, 1, s, out, fast, slow);
    return s;
}

void cycle(const double* values, std::size_t n, State& state, const Areas& out, double fast, double slow) {
    kernels::cycle_lanes::run<Shape>(values, 0, n, state, {fast, slow}, out);
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = state.validate()) return v;
    // The options' own test, 0 < slow < fast <= 1; the last alpha lies
    // between the limits.
    if (auto v = json::state_check::check_number_in(fast_limit, "fast_limit", 0.0, true, 1.0, false)) return v;
    if (auto v = json::state_check::check_number_in(slow_limit, "slow_limit", 0.0, true, fast_limit, true)) return v;
    return json::state_check::check_number_in(state.alpha, "alpha", slow_limit, false, fast_limit, false);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // A stored state has no warm-up left, so each new value yields one output of both series.
    if (x.empty()) return IndicatorError::NotEnoughData;
    // Restored states are checked; a contradictory pair never reaches the step.
    if (!(slow_limit <= fast_limit)) return IndicatorError::InvalidIndicatorState;
    const std::size_t n = x.size();
    common::Outputs outputs = common::allocate_outputs({n, n}, sel, {n, n});
    cycle(x.data(), n, state, kernels::cycle_lanes::areas<4>(outputs, 0), fast_limit, slow_limit);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double fast = checked->fast, slow = checked->slow;
    const common::Slice x = inputs[0];
    // m counts the outputs: init_state writes slot 0 from value warm_up_length, and the cycle
    // below fills slots 1 to m - 1 from the m - 1 values after it.
    const std::size_t m = x.size() - hd::warm_up_length;
    common::Outputs outputs = common::allocate_outputs({m, m}, sel, {m, m});
    IndicatorState st{State::init_state(x, kernels::cycle_lanes::areas<4>(outputs, 0), fast, slow), fast, slow};
    cycle(x.data() + hd::warm_up_length + 1, m - 1, st.state, kernels::cycle_lanes::areas<4>(outputs, 1), fast, slow);
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::mama
