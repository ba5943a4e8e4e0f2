/*
 * Computes the cyber-cycle Fisher transform of one series and keeps its state for later calls.
 * indicator checks the options, lets Shape::init consume the warm-up and fill output row 0, then
 * has Shape::run step the remaining values into rows 1 onward. batch_indicator continues a saved
 * State, one output row per new value. validate checks the nested state, then that alpha and the
 * stored multipliers agree with each other.
 */
#include "indicators/ccfisher/ccfisher.hpp"

#include "kernels/cycle_lanes.hpp"

namespace kelvox::indicators::ccfisher {

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = state.validate()) return v;
    if (auto v = json::state_check::check_number_in(alpha, "alpha", 0.0, false, 1.0, true)) return v;
    // The multipliers are not free values: they must match what the trend mode derives from alpha,
    // so a loaded state cannot pair one alpha with another alpha's multipliers.
    const cc::Multipliers want = tm::stored_multipliers(alpha);
    static constexpr std::string_view names[] = {"multipliers[0]", "multipliers[1]", "multipliers[2]"};
    for (std::size_t k = 0; k < want.size(); ++k)
        if (auto v = json::state_check::check_value(multipliers[k], names[k], want[k])) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    // Two outputs always present (fisher, signal) and three optional ones (trendmode, cycle,
    // peak), each one value per new input.
    common::Outputs o = common::allocate_outputs({n, n}, sel, {n, n, n});
    Shape::run(x.data(), n, state, alpha, multipliers, kernels::cycle_lanes::areas<5>(o, 0));
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double alpha = checked->alpha;
    const common::Slice x = inputs[0];
    // k outputs: the first comes from init at the end of the warm-up, the other k - 1 from run.
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k, k}, sel, {k, k, k});
    IndicatorState st{alpha, checked->multipliers, Shape::init(x, kernels::cycle_lanes::areas<5>(o, 0), alpha)};
    // Starts one input past the warm-up and writes from output row 1, since init has already
    // filled row 0.
    Shape::run(x.data() + warm_up_length + 1, k - 1, st.state, alpha, st.multipliers,
               kernels::cycle_lanes::areas<5>(o, 1));
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::ccfisher
