#include "indicators/rocr/rocr.hpp"

#include "kernels/lag_window.hpp"

namespace kelvox::indicators::rocr {

namespace {
struct Ratio {
    double operator()(double ahead, double x) const { return ahead / denominator(x); }
};
}  // namespace

void ratios(const double* x, std::size_t period, std::size_t count, double* out, bool always_stream) {
    kernels::lag_window::pairs(x, period, count, out, Ratio{}, always_stream);
}

IndicatorState IndicatorState::create(common::Slice data, std::uint64_t period) {
    return IndicatorState{kernels::lag_window::tail(data, period), period};
}

json::state_check::Verdict IndicatorState::validate() const { return kernels::lag_window::validate(real, "real", period); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    return kernels::lag_window::advance_pairs(real, period, inputs[0], Ratio{});
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    return std::pair{kernels::lag_window::pair_outputs(inputs[0], p, Ratio{}), IndicatorState::create(inputs[0], p)};
}

}  // namespace kelvox::indicators::rocr
