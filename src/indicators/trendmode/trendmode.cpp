#include "indicators/trendmode/trendmode.hpp"

#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::trendmode {

namespace {
inline double c_atan(double x) { return std::atan(x); }

[[gnu::noinline]] void run(const double* x, std::size_t n, hd::Running<double>& h, State& st,
                           const cc::Multipliers& m, const Areas& out, double alpha) {
    for (std::size_t i = 0; i < n; ++i) {
        const double sp = hd::step(h, x[i], c_atan).smooth_period;
        out.put(i, trend_step(st.cc, st.pk, x[i], bar_multipliers(alpha, m, sp)));
    }
}
}  // namespace

Areas areas_of(common::Outputs& o, std::size_t from) {
    auto at = [&](std::size_t k) { return o[k].empty() ? nullptr : o[k].data() + from; };
    return {at(0), at(1), at(2)};
}

void run_trendmode(const double* prices, std::size_t n, State& state, const cc::Multipliers& m, const Areas& out,
                   double alpha) {
    if (n == 0) return;
    ensure(!state.validate(), "trendmode: ring positions outside their slots");
    hd::Running<double> h = state.hd.load();
    run(prices, n, h, state, m, out, alpha);
    state.hd.store(h);
}

State State::init_state(common::Slice prices, const Areas& out, double alpha) {
    ensure(prices.size() > warm_up_length && out.trendmode != nullptr,
           "trendmode: index out of range: the warm-up needs 56 prices");
    const cc::Multipliers fixed = stored_multipliers(alpha);
    State s;
    // The homodyne fills its windows over bars 0 .. 21 independently of the
    // cyber cycle; its period is 0 before bar 21 and 0.396 there, so an
    // adaptive bar up to 21 smooths with alpha 0.5.
    s.hd = hd::State::init_state(prices);
    s.cc = cc::State::seed_warmup(prices);
    for (std::size_t i = cc::warm_up_length; i < hd::warm_up_length; ++i) {
        const double sp = i + 1 == hd::warm_up_length ? s.hd.smooth_period : 0.0;
        trend_step(s.cc, s.pk, prices[i], bar_multipliers(alpha, fixed, sp));
    }
    // Bars 22 .. 54 without output, then bar 55.
    double trend = 0.0, cycle = 0.0, peak = 0.0;
    const std::size_t quiet = warm_up_length - hd::warm_up_length;
    std::vector<double> sink(quiet);
    run_trendmode(prices.data() + hd::warm_up_length, quiet, s, fixed, Areas{sink.data(), nullptr, nullptr}, alpha);
    run_trendmode(prices.data() + warm_up_length, 1, s, fixed, Areas{&trend, &cycle, &peak}, alpha);
    out.put(0, Bar{trend, cycle, peak});
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n, n});
    run_trendmode(x.data(), n, state, multipliers, areas_of(o, 0), alpha);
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
    IndicatorState st{alpha, checked->multipliers, State::init_state(x, areas_of(o, 0), alpha)};
    run_trendmode(x.data() + warm_up_length + 1, k - 1, st.state, st.multipliers, areas_of(o, 1), alpha);
    return std::pair{std::move(o), std::move(st)};
}

}  // namespace kelvox::indicators::trendmode
