#include "indicators/highpass/highpass.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::highpass {

Multipliers multipliers_for(std::uint64_t period) {
    const double w = 6.283185307179586 / static_cast<double>(period);
    double s = 0.0, c = 0.0;
    ::sincos(w, &s, &c);
    const double alpha1 = (1.0 - s) / c;
    return {alpha1, gain_for(alpha1)};
}

json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
    static const double lowest = multipliers_for(2)[0], highest = multipliers_for(1)[0];
    const std::string name(field);
    if (auto v = json::state_check::check_number_in(m[0], name + "[0]", lowest, false, highest, false)) return v;
    return json::state_check::check_value(m[1], name + "[1]", gain_for(m[0]));
}

namespace {
// Leaf loops: the running value stays in a register.
[[gnu::noinline]] double run(const double* x, double* out, std::size_t n, double y1, double prev, double alpha1,
                             double gain) {
    for (std::size_t i = 0; i < n; ++i) {
        y1 = step(y1, alpha1, change_term(x[i], prev, gain));
        prev = x[i];
        out[i] = y1;
    }
    return y1;
}
}  // namespace

void State::skip(const double* x, std::size_t n, const Multipliers& m) {
    for (std::size_t i = 0; i < n; ++i) {
        y1 = step(y1, m[0], change_term(x[i], prev_real, m[1]));
        prev_real = x[i];
    }
}

void State::advance(const double* x, double* out, std::size_t n, const Multipliers& m) {
    if (n == 0) return;
    y1 = run(x, out, n, y1, prev_real, m[0], m[1]);
    prev_real = x[n - 1];
}

State warm_up(common::Slice x, std::uint64_t period, const Multipliers& m) {
    State s;
    s.skip(x.data(), static_cast<std::size_t>(std::min<std::uint64_t>(period, x.size())), m);
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs outputs = common::allocate_outputs({x.size()});
    state.advance(x.data(), outputs[0].data(), x.size(), multipliers);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // NaN fails the range test: a NaN period is the caller's mistake.
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t n = math::to_period(options[0]);
    const Multipliers m = multipliers_for(n);
    const common::Slice x = inputs[0];
    if (x.size() < math::sat_add(n, 1)) return IndicatorError::NotEnoughData;
    State s = warm_up(x, n, m);
    common::Outputs outputs = common::allocate_outputs({x.size() - n});
    s.advance(x.data() + n, outputs[0].data(), x.size() - n, m);
    return std::pair{std::move(outputs), IndicatorState{m, s}};
}

math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "highpass: min_data needs the period");
    return math::widen(math::to_period(options[0])) + 1;
}

}  // namespace kelvox::indicators::highpass
