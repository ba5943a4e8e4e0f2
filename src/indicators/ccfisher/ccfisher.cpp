#include "indicators/ccfisher/ccfisher.hpp"

#include "core/internal_error.hpp"
#include "kernels/cycle_lanes.hpp"

namespace kelvox::indicators::ccfisher {

void run_ccfisher(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                  double alpha) {
    if (n == 0) return;
    ensure(!state.validate(), "ccfisher: ring positions outside their slots");
    kernels::cycle_lanes::run<Shape>(prices, 0, n, state, Shape::constants(alpha, m), out);
}

State State::init_state(common::Slice prices, const Areas& out, double alpha) {
    ensure(prices.size() > warm_up_length && out[0] != nullptr && out[1] != nullptr,
           "ccfisher: index out of range: the warm-up needs 56 prices");
    const cc::Multipliers fixed = tm::stored_multipliers(alpha);
    State s;
    // The homodyne fills its windows over bars 0 .. 21 on its own; its
    // period is 0 before bar 21 and 0.396 there (adaptive alpha 0.5).
    s.hd = hd::State::init_state(prices);
    s.cc = cc::State::seed_warmup(prices);
    for (std::size_t i = cc::warm_up_length; i < hd::warm_up_length; ++i)
        Shape::warm_bar<Shape>(s, Shape::constants(alpha, fixed), prices[i],
                               i + 1 == hd::warm_up_length ? s.hd.smooth_period : 0.0);
    // Bars 22 .. 54 without output, then bar 55.
    run_ccfisher(prices.data() + hd::warm_up_length, warm_up_length - hd::warm_up_length, s, fixed, Areas{}, alpha);
    run_ccfisher(prices.data() + warm_up_length, 1, s, fixed, out, alpha);
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = state.validate()) return v;
    if (auto v = json::state_check::check_number_in(alpha, "alpha", 0.0, false, 1.0, true)) return v;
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
    common::Outputs o = common::allocate_outputs({n, n}, sel, {n, n, n});
    run_ccfisher(x.data(), n, state, multipliers, kernels::cycle_lanes::areas<5>(o, 0), alpha);
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double alpha = checked->alpha;
    const common::Slice x = inputs[0];
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k, k}, sel, {k, k, k});
    IndicatorState st{alpha, checked->multipliers, State::init_state(x, kernels::cycle_lanes::areas<5>(o, 0), alpha)};
    run_ccfisher(x.data() + warm_up_length + 1, k - 1, st.state, st.multipliers, kernels::cycle_lanes::areas<5>(o, 1),
                 alpha);
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::ccfisher
