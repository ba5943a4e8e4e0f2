#include "indicators/instantaneoustrendline/instantaneoustrendline.hpp"

#include <cmath>

#include "core/internal_error.hpp"

namespace kelvox::indicators::instantaneoustrendline {

namespace {
inline double c_atan(double x) { return std::atan(x); }

inline void put(const Areas& out, std::size_t i, const Bar<double>& b) {
    out.trendline[i] = b.trendline;
    if (out.trigger) out.trigger[i] = b.trigger;
    if (out.dc_period) out.dc_period[i] = b.dc_period;
    if (out.alpha) out.alpha[i] = b.alpha;
}

// A leaf loop over the running values in step form.
[[gnu::noinline]] void run(const double* values, std::size_t n, hd::Running<double>& h, Running<double>& s,
                           const Areas& out) {
    for (std::size_t i = 0; i < n; ++i) put(out, i, step(h, s, values[i], c_atan));
}
}  // namespace

Areas areas_of(common::Outputs& o, std::size_t from) {
    auto at = [&](std::size_t k) { return o[k].empty() ? nullptr : o[k].data() + from; };
    return {at(0), at(1), at(2), at(3)};
}

State State::init_state(common::Slice real, const Areas& out) {
    ensure(real.size() > hd::warm_up_length && out.trendline != nullptr,
           "instantaneoustrendline: index out of range: the warm-up needs 23 values");
    State s;
    s.hd = hd::State::init_state(real);
    // The 1-2-1 seeds, added one by one in this order.
    s.it_prev2 = (real[18] + (real[20] + (real[19] + real[19]))) * 0.25;
    s.it_prev = (real[19] + (real[21] + (real[20] + real[20]))) * 0.25;
    cycle(real.data() + hd::warm_up_length, 1, s, out);
    return s;
}

void cycle(const double* values, std::size_t n, State& state, const Areas& out) {
    if (n == 0) return;
    hd::Running<double> h = state.hd.load();
    Running<double> s = state.running();
    run(values, n, h, s, out);
    state.hd.store(h);
    state.set_running(s);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs outputs = common::allocate_outputs({n}, sel, {n, n, n});
    cycle(x.data(), n, state, areas_of(outputs, 0));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const common::Slice x = inputs[0];
    const std::size_t m = x.size() - hd::warm_up_length;
    common::Outputs outputs = common::allocate_outputs({m}, sel, {m, m, m});
    IndicatorState st{State::init_state(x, areas_of(outputs, 0))};
    cycle(x.data() + hd::warm_up_length + 1, m - 1, st.state, areas_of(outputs, 1));
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::instantaneoustrendline
