/*
 * Computes the trend mode over one series, either from the start or by continuing a stored state.
 * indicator checks the options and lets Shape::init warm up on the first 56 prices, which writes
 * output 0. Shape::run then takes the remaining prices into outputs 1 onward. batch_indicator
 * feeds new prices through the same Shape::run, using the stored state and constants. validate
 * rebuilds the multipliers from alpha and requires the stored ones to match them.
 */
#include "indicators/trendmode/trendmode.hpp"

#include <string>

namespace kelvox::indicators::trendmode {

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // An empty slice is refused before anything is allocated or stepped, so the state is left
    // unchanged.
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n, n});
    Shape::run(x.data(), n, state, alpha, multipliers, kernels::cycle_lanes::areas<3>(o, 0));
    return o;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_number_in(alpha, "alpha", 0.0, false, 1.0, true)) return v;
    // A stored alpha of 0, the adaptive mode, must carry all-zero multipliers, because
    // stored_multipliers returns zeros for it.
    const cc::Multipliers m = stored_multipliers(alpha);
    for (std::size_t i = 0; i < m.size(); ++i)
        if (auto v = json::state_check::check_value(multipliers[i], "multipliers[" + std::to_string(i) + "]", m[i])) return v;
    return state.validate();
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double alpha = checked->alpha;
    const common::Slice x = inputs[0];
    // options::check has already required at least 56 prices, so k is at least 1. For example, 100
    // prices give k = 45.
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k}, sel, {k, k});
    IndicatorState st{alpha, checked->multipliers, Shape::init(x, kernels::cycle_lanes::areas<3>(o, 0), alpha)};
    // Output 0 already holds the result for price 55, so run starts at price 56 and covers the
    // last k - 1 prices. With 100 prices that is prices 56 to 99, which fill outputs 1 to 44.
    Shape::run(x.data() + warm_up_length + 1, k - 1, st.state, alpha, st.multipliers,
               kernels::cycle_lanes::areas<3>(o, 1));
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::trendmode
