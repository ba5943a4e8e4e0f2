/*
 * Computes momentum, out[i] = x[i + period] - x[i]. `indicator` checks the options and the length,
 * writes n - period differences and keeps the last `period` values as state; `batch_indicator`
 * runs the same differences over the stored tail followed by the new values.
 */
#include "indicators/mom/mom.hpp"

#include "core/internal_error.hpp"
#include "kernels/lag_window.hpp"
#include "kernels/streamed_output.hpp"

namespace kelvox::indicators::mom {

namespace {
// Example: period 2, x = {1, 4, 6, 9}, count 2 gives out = {5, 5}; x must hold count + period
// values.
[[gnu::noinline]] void difference_run(const double* x, std::size_t period, std::size_t count, double* out) {
    const double* ahead = x + period;
    const std::size_t head = kernels::lag_window::unaligned_head(out, count);
    for (std::size_t i = 0; i < head; ++i) out[i] = ahead[i] - x[i];
    for (std::size_t i = head; i < count; ++i) out[i] = ahead[i] - x[i];
}
}  // namespace

void differences(const double* x, std::size_t period, std::size_t count, double* out) {
    kernels::streamed_output::fill<1>({out}, count, [&](std::size_t first, std::size_t m, const auto& dst) {
        difference_run(x + first, period, m, dst[0]);
    });
}

IndicatorState IndicatorState::create(common::Slice data, std::uint64_t period) {
    return IndicatorState{kernels::lag_window::tail(data, period), period};
}

state_check::Verdict IndicatorState::validate() const { return kernels::lag_window::validate(real, period); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const std::size_t p = period;
    // The lambda's c must span m + p values, the stored `period` values and then the new ones,
    // because differences reads up to c[m + p - 1].
    return kernels::lag_window::advance(real, period, inputs[0], [p](const double* c, std::size_t m) {
        common::Outputs outputs;
        outputs.emplace_back(m);
        differences(c, p, m, outputs[0].data());
        return outputs;
    });
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    // Written as a negated >= so that a NaN period fails too.
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    // The saturating add keeps the required length at its maximum instead of wrapping to 0 for the
    // largest period.
    if (auto st = common::validate_inputs(inputs, math::sat_add(p, 1)); !st) return st.error();
    const common::Slice x = inputs[0];
    common::Outputs outputs;
    outputs.emplace_back(x.size() - p);
    differences(x.data(), p, x.size() - p, outputs[0].data());
    return std::pair{std::move(outputs), IndicatorState::create(x, p)};
}

math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "mom: min_data needs the period");
    return math::to_period(options[0]) + std::uint64_t{1};
}

}  // namespace kelvox::indicators::mom
