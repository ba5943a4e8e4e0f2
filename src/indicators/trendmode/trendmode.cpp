#include "indicators/trendmode/trendmode.hpp"

#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::trendmode {

void run_trendmode(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                   double alpha) {
    if (n == 0) return;
    ensure(!state.validate(), "trendmode: ring positions outside their slots");
    kernels::cycle_lanes::run<Shape>(prices, 0, n, state, Shape::constants(alpha, m), out);
}

State State::init_state(common::Slice prices, const Areas& out, double alpha) {
    ensure(prices.size() > warm_up_length && out[0] != nullptr,
           "trendmode: index out of range: the warm-up needs 56 prices");
    const cc::Multipliers fixed = stored_multipliers(alpha);
    State s;
    // The homodyne fills its windows over bars 0 .. 21 independently of the
    // cyber cycle; its period is 0 before bar 21 and 0.396 there, so an
    // adaptive bar up to 21 smooths with alpha 0.5.
    s.hd = hd::State::init_state(prices);
    s.cc = cc::State::seed_warmup(prices);
    for (std::size_t i = cc::warm_up_length; i < hd::warm_up_length; ++i)
        Shape::warm_bar<Shape>(s, Shape::constants(alpha, fixed), prices[i],
                               i + 1 == hd::warm_up_length ? s.hd.smooth_period : 0.0);
    // Bars 22 .. 54 without output, then bar 55.
    run_trendmode(prices.data() + hd::warm_up_length, warm_up_length - hd::warm_up_length, s, fixed, Areas{}, alpha);
    run_trendmode(prices.data() + warm_up_length, 1, s, fixed, out, alpha);
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n, n});
    run_trendmode(x.data(), n, state, multipliers, kernels::cycle_lanes::areas<3>(o, 0), alpha);
    return o;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_number_in(alpha, "alpha", 0.0, false, 1.0, true)) return v;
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
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k}, sel, {k, k});
    IndicatorState st{alpha, checked->multipliers, State::init_state(x, kernels::cycle_lanes::areas<3>(o, 0), alpha)};
    run_trendmode(x.data() + warm_up_length + 1, k - 1, st.state, st.multipliers, kernels::cycle_lanes::areas<3>(o, 1),
                  alpha);
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::trendmode
