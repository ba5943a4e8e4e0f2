/*
 * Seeds Wilder's smoothing and runs it. The first run and any continuation both go through the
 * shared smoothing kernels.
 */
#include "indicators/wilders/wilders.hpp"

#include <algorithm>

namespace kelvox::indicators::wilders {

std::pair<double, std::array<double, 2>> init_state(common::Slice series, std::uint64_t period) {
    // The min keeps the loop inside a series shorter than period, while the division still uses
    // period. For example, period 3 over [2, 4, 6, 8] sums 12 and seeds 4.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(series.size(), period));
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum = seed_step(sum, series[i]);
    return {sum / static_cast<double>(period), multipliers_for(period)};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    // Resumes from the stored multipliers and the last smoothed value.
    return kernels::smoothing::continue_run<Smoothing::step<double>>(inputs, multipliers, wilders);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    return kernels::smoothing::compute<Smoothing>(inputs, options);
}

}  // namespace kelvox::indicators::wilders
