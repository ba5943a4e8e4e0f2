/*
 * Implements the single-series homodyne discriminator. init_state runs the bar step by hand over
 * the first 22 values and scatters the running values into State's rings; cycle then hands every
 * later value to the cycle-lane runner with Shape, writing one smoothed period per value.
 * indicator does the warm-up and the first run, and batch_indicator continues a restored state.
 */
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"

#include "core/internal_error.hpp"
#include "kernels/cycle_lanes.hpp"

namespace kelvox::indicators::homodynediscriminator {

// Checks the rings in order and returns the first refusal; only when the first three pass does the
// pair ring's verdict decide.
json::state_check::Verdict State::validate() const {
    if (auto v = price_buf.validate()) return v;
    if (auto v = smooth_buf.validate()) return v;
    if (auto v = detrender_buf.validate()) return v;
    return iq1_buf.validate();
}

void State::oldest_first() {
    kernels::homodyne::oldest_first(price_buf);
    kernels::homodyne::oldest_first(smooth_buf);
    kernels::homodyne::oldest_first(detrender_buf);
    kernels::homodyne::oldest_first(iq1_buf);
}

State State::init_state(common::Slice values) {
    ensure(values.size() >= warm_up_length, "homodynediscriminator: index out of range: the warm-up needs 22 values");
    // The windows fill one after the other: the price from value 0, the
    // smoothed price from value 3, the detrender from 9, the components
    // from 15; the full step first runs on value 21. The gain is 0.54
    // throughout, the period still 0.
    kernels::homodyne::Running<double> r;
    const double g = 0.54;
    for (std::size_t i = 0; i < warm_up_length; ++i) {
        r.price.push(values[i]);
        if (i < 3) continue;
        r.smooth.push(kernels::homodyne::smoothed_price(r.price));
        if (i < 9) continue;
        if (i < 15) {
            r.detrender.push(g * kernels::homodyne::fir(r.smooth));
            continue;
        }
        // From value 15 on each bar forms I1 and Q1, but only value 21 passes them on to finish
        // with the scalar library.
        const auto [i1, q1] = kernels::homodyne::components(r, g);
        if (i == warm_up_length - 1) kernels::homodyne::finish(r, g, i1, q1, kernels::cycle_lanes::Library{});
    }
    State s;
    // A scatter of one lane: the lambda returns s for any lane index.
    kernels::homodyne::scatter<1>(r, [&](std::size_t) -> State& { return s; });
    // Every ring is marked full at its capacity after the scatter.
    s.price_buf.count = 4;
    s.smooth_buf.count = s.detrender_buf.count = s.iq1_buf.count = 7;
    return s;
}

void cycle(const double* values, std::size_t n, State& state, double* out) {
    kernels::cycle_lanes::run<Shape>(values, 0, n, state, {}, {out});
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // Returns before allocating or stepping, so an empty slice leaves the state as it was.
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs outputs = common::allocate_outputs({x.size()});
    cycle(x.data(), x.size(), state, outputs[0].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // Once the check against Options passes (at least 23 values), the size minus 22 below gives at
    // least one output.
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const common::Slice x = inputs[0];
    // For example, 30 inputs give 8 outputs, the first for input 22.
    common::Outputs outputs = common::allocate_outputs({x.size() - warm_up_length});
    IndicatorState st{State::init_state(x)};
    // The run starts at input 22, the first value the warm-up did not take, from the state the
    // warm-up left.
    cycle(x.data() + warm_up_length, x.size() - warm_up_length, st.state, outputs[0].data());
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::homodynediscriminator
