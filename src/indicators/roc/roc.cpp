#include "indicators/roc/roc.hpp"

#include <array>

#include "kernels/lag_window.hpp"
#include "kernels/streamed_output.hpp"

namespace kelvox::indicators::roc {

void rates(const double* x, std::size_t period, std::size_t count, double* roc_out, double* mom_out,
           bool always_stream) {
    // No dependence between positions: the loop runs several at once.
    namespace so = kernels::streamed_output;
    const double* ahead = x + period;
    if (mom_out)
        so::write<2>(
            {roc_out, mom_out}, count,
            [=](std::size_t i) {
                const double d = ahead[i] - x[i];
                return std::array<double, 2>{d / denominator(x[i]), d};
            },
            always_stream);
    else
        so::write<1>(
            {roc_out}, count,
            [=](std::size_t i) { return std::array<double, 1>{(ahead[i] - x[i]) / denominator(x[i])}; }, always_stream);
}

IndicatorState IndicatorState::create(common::Slice data, std::uint64_t period) {
    return IndicatorState{kernels::lag_window::tail(data, period), period};
}

json::state_check::Verdict IndicatorState::validate() const { return kernels::lag_window::validate(real, "real", period); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const std::size_t p = period;
    const bool with_mom = sel.get(0);
    return kernels::lag_window::advance(real, period, inputs[0], [p, sel, with_mom](const double* c, std::size_t m) {
        common::Outputs outputs = common::allocate_outputs({m}, sel, {m});
        rates(c, p, m, outputs[0].data(), with_mom ? outputs[1].data() : nullptr);
        return outputs;
    });
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];
    const std::size_t count = x.size() - p;
    const bool with_mom = sel.get(0);
    common::Outputs outputs = common::allocate_outputs({count}, sel, {count});
    rates(x.data(), p, count, outputs[0].data(), with_mom ? outputs[1].data() : nullptr);
    return std::pair{std::move(outputs), IndicatorState::create(x, p)};
}

}  // namespace kelvox::indicators::roc
