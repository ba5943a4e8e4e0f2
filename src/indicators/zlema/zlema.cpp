#include "indicators/zlema/zlema.hpp"

#include <bit>
#include <string>
#include <vector>

#include "core/internal_error.hpp"

namespace kelvox::indicators::zlema {

Derived derive(double period_option) {
    Derived d;
    d.period = math::to_period(period_option);
    d.half = (d.period - 1) >> 1;
    d.lag = d.period >= 3 ? (d.period - 1) / 2 : 1;
    return d;
}

// A leaf function so the running value stays in a register. The difference,
// the sum and the product are rounded each; only the last step is fused.
[[gnu::noinline]] double advance(const double* w, double* out, std::size_t count, std::size_t lag, double per,
                                 double alpha, double z) {
    for (std::size_t i = 0; i < count; ++i) {
        const double x = w[lag + i];
        const double m = alpha * (x + (x - w[i]));
        z = std::fma(z, per, m);
        out[i] = z;
    }
    return z;
}

IndicatorState IndicatorState::create(std::span<const double> series, State state, std::uint64_t lag) {
    ensure(lag >= 1 && lag <= series.size(), "zlema: series shorter than the lag");
    IndicatorState s;
    s.state = state;
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(lag), series.end());
    s.lag = lag;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_at_least(lag, "lag", 1)) return v;
    if (auto v = json::state_check::check_length(real.size(), "real", lag)) return v;
    // The period is not kept, but the lag narrows it to 2 lag + 1 or
    // 2 lag + 2 (lag 1: periods 1 to 4): the multipliers must be one of those
    // periods' (the window's length bounds the lag, so the periods are exact
    // as doubles).
    std::vector<std::uint64_t> periods;
    if (lag == 1) periods = {1, 2};
    periods.push_back(2 * lag + 1);
    periods.push_back(2 * lag + 2);
    std::string expected;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        ensure(derive(static_cast<double>(periods[i])).lag == lag, "zlema: a period of another lag");
        const auto [alpha, per] = kernels::smoothing::ema_multipliers(periods[i]);
        if (std::bit_cast<std::uint64_t>(state.multiplier) == std::bit_cast<std::uint64_t>(alpha))
            return json::state_check::check_value(state.per, "per", per);
        expected += (i == 0 ? " equal to " : i + 1 == periods.size() ? " or " : ", ") + json::state_check::number_text(alpha);
    }
    return json::state_check::value_out_of_range(state.multiplier, "multiplier" + expected);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (lag == 0 || real.size() != lag) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = x.size();
    common::Outputs outputs(1);
    outputs[0].resize(k);
    state.zlema = real.slide(x, [&](const double* c) {
        return advance(c, outputs[0].data(), k, lag, state.per, state.multiplier, state.zlema);
    });
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // NaN fails the range test: a NaN period is the caller's mistake.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const Derived& d = checked.value();
    const common::Slice x = inputs[0];
    const std::uint64_t n = x.size();
    const auto [alpha, per] = kernels::smoothing::ema_multipliers(d.period);

    common::Outputs outputs(1);
    outputs[0].resize(n - d.lag);
    const double z = advance(x.data(), outputs[0].data(), n - d.lag, d.lag, per, alpha, x[d.lag - 1]);
    return std::pair{std::move(outputs), IndicatorState::create(x, State{z, per, alpha}, d.lag)};
}

}  // namespace kelvox::indicators::zlema
