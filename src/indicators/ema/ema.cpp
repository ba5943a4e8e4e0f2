/*
 * Both entry points hand EMA to the shared one-stage smoothing runner and ignore the selection,
 * since EMA has no optional outputs.
 */
#include "indicators/ema/ema.hpp"

namespace kelvox::indicators::ema {

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    return kernels::smoothing::continue_run<Smoothing::step<double>>(inputs, multipliers, ema);
}

// The period check, warm-up and steady state all come from Smoothing's members in ema.hpp.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    return kernels::smoothing::compute<Smoothing>(inputs, options);
}

}  // namespace kelvox::indicators::ema
