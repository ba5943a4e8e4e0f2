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
    return kernels::smoothing::continue_run<Smoothing::step<double>>(inputs, multipliers, ema);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    return kernels::smoothing::compute<Smoothing>(inputs, options);
}

}  // namespace kelvox::indicators::ema
