#include "indicators/ema/ema.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::ema {

double warm_up(common::Slice x, std::uint64_t period, double alpha, double beta) {
    ensure(period >= 1 && period <= x.size(), "ema: warm-up needs `period` values");
    double e = x[0];
    for (std::size_t i = 1; i < period; ++i) e = step(e, alpha, beta, x[i]);
    return e;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const auto [alpha, beta] = multipliers;
    common::Vec out(x.size());
    ema = run(x.data(), out.data(), x.size(), alpha, beta, ema);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    if (auto st = common::validate_inputs(inputs, math::sat_add(p, 1)); !st) return st.error();

    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    const auto [alpha, beta] = multipliers_for(p);
    common::Vec out(n - p);
    const double e = run(x.data() + p, out.data(), n - p, alpha, beta, warm_up(x, p, alpha, beta));
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState{{alpha, beta}, e}};
}

math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "ema: min_data needs the period");
    return math::widen(math::to_period(options[0])) + 1;
}

}  // namespace kelvox::indicators::ema
