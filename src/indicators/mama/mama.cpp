#include "indicators/mama/mama.hpp"

#include <cmath>
#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::mama {

namespace {
inline double c_atan(double x) { return std::atan(x); }

// A leaf loop over the running values in step form.
[[gnu::noinline]] void run(const double* values, std::size_t n, hd::Running<double>& h, Running<double>& m,
                           const Areas& out, double fast, double slow) {
    for (std::size_t i = 0; i < n; ++i) {
        const Bar<double> b = step(h, m, values[i], fast, slow, c_atan);
        out.mama[i] = b.mama;
        out.fama[i] = b.fama;
        if (out.dc_period) out.dc_period[i] = b.dc_period;
        if (out.alpha) out.alpha[i] = b.alpha;
    }
}
}  // namespace

Areas areas_of(common::Outputs& o, std::size_t from) {
    auto at = [&](std::size_t k) { return o[k].empty() ? nullptr : o[k].data() + from; };
    return {at(0), at(1), at(2), at(3)};
}

State State::init_state(common::Slice values, const Areas& out, double fast, double slow) {
    ensure(values.size() > hd::warm_up_length && out.mama != nullptr && out.fama != nullptr,
           "mama: index out of range: the warm-up needs 23 values");
    State s;
    s.hd = hd::State::init_state(values);
    s.mama = s.fama = values[hd::warm_up_length];
    cycle(values.data() + hd::warm_up_length, 1, s, out, fast, slow);
    return s;
}

void cycle(const double* values, std::size_t n, State& state, const Areas& out, double fast, double slow) {
    if (n == 0) return;
    hd::Running<double> h = state.hd.load();
    Running<double> m = state.running();
    run(values, n, h, m, out, fast, slow);
    state.hd.store(h);
    state.set_running(m);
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
    if (x.empty()) return IndicatorError::NotEnoughData;
    // Restored states are checked; a contradictory pair never reaches the step.
    if (!(slow_limit <= fast_limit)) return IndicatorError::InvalidIndicatorState;
    const std::size_t n = x.size();
    common::Outputs outputs = common::allocate_outputs({n, n}, sel, {n, n});
    cycle(x.data(), n, state, areas_of(outputs, 0), fast_limit, slow_limit);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const double fast = checked->fast, slow = checked->slow;
    const common::Slice x = inputs[0];
    const std::size_t m = x.size() - hd::warm_up_length;
    common::Outputs outputs = common::allocate_outputs({m, m}, sel, {m, m});
    IndicatorState st{State::init_state(x, areas_of(outputs, 0), fast, slow), fast, slow};
    cycle(x.data() + hd::warm_up_length + 1, m - 1, st.state, areas_of(outputs, 1), fast, slow);
    return std::pair{std::move(outputs), std::move(st)};
}

}  // namespace kelvox::indicators::mama
