/*
 * Runs the instantaneous trendline over one series. indicator checks the inputs and seeds State
 * from the first 23 values, writing one output. It then steps the remaining values through cycle.
 * The returned IndicatorState holds that State, so batch_indicator can keep stepping new values
 * without another warm-up.
 */
#include "indicators/instantaneoustrendline/instantaneoustrendline.hpp"

#include "core/internal_error.hpp"
#include "kernels/cycle_lanes.hpp"

namespace kelvox::indicators::instantaneoustrendline {

State State::init_state(common::Slice real, const Areas& out) {
    ensure(real.size() > hd::warm_up_length && out[0] != nullptr,
           "instantaneoustrendline: index out of range: the warm-up needs 23 values");
    State s;
    s.hd = hd::State::init_state(real);
    // The 1-2-1 seeds, added one by one in this order.
    s.it_prev2 = (real[18] + (real[20] + (real[19] + real[19]))) * 0.25;
    s.it_prev = (real[19] + (real[21] + (real[20] + real[20]))) * 0.25;
    // One step on input 22 alone, so each selected area gets its element 0 here.
    cycle(real.data() + hd::warm_up_length, 1, s, out);
    return s;
}

void cycle(const double* values, std::size_t n, State& state, const Areas& out) {
    kernels::cycle_lanes::run<Shape>(values, 0, n, state, {}, out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs outputs = common::allocate_outputs({n}, sel, {n, n, n});
    cycle(x.data(), n, state, kernels::cycle_lanes::areas<4>(outputs, 0));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const common::Slice x = inputs[0];
    const std::size_t m = x.size() - hd::warm_up_length;
    common::Outputs outputs = common::allocate_outputs({m}, sel, {m, m, m});
    IndicatorState st{State::init_state(x, kernels::cycle_lanes::areas<4>(outputs, 0))};
    // The rest starts at input 23 and output element 1; e.g. 30 inputs give m = 8 outputs, element
    // 0 from the seed and elements 1 to 7 for inputs 23 to 29.
    cycle(x.data() + hd::warm_up_length + 1, m - 1, st.state, kernels::cycle_lanes::areas<4>(outputs, 1));
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::instantaneoustrendline
