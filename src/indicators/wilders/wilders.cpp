#include "indicators/wilders/wilders.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::wilders {

std::pair<double, std::array<double, 2>> init_state(common::Slice series, std::uint64_t period) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(series.size(), period));
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += series[i];
    return {sum / static_cast<double>(period), multipliers_for(period)};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    const auto [m, h] = multipliers;
    common::Vec out(x.size());
    wilders = run(x.data(), out.data(), x.size(), m, h, wilders);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // A NaN period is refused like one below 1: it would otherwise truncate to
    // 0 and divide the seed by zero.
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    if (auto st = common::validate_inputs(inputs, math::sat_add(p, 1)); !st) return st.error();

    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    const auto [seed, mult] = init_state(x, p);
    const auto [m, h] = mult;
    common::Vec out(n - p);
    const double w = run(x.data() + p, out.data(), n - p, m, h, seed);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState{mult, w}};
}

math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "wilders: min_data needs the period");
    return math::widen(math::to_period(options[0])) + 1;
}

}  // namespace kelvox::indicators::wilders
