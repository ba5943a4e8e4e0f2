/*
 * Computes the rate of change and, when asked, momentum, writing both through a streamed-output
 * kernel. `indicator` hands the option checks, warm-up and state to the shared lag-window code,
 * which calls `rates` through `Pairs`.
 */
#include "indicators/roc/roc.hpp"

#include <array>

#include "kernels/streamed_output.hpp"

namespace kelvox::indicators::roc {

void rates(const double* x, std::size_t period, std::size_t count, double* roc_out, double* mom_out,
           bool always_stream) {
    // No dependence between positions: the loop runs several at once.
    namespace so = kernels::streamed_output;
    // ahead[i] is x[i + period]: with period 2, output 0 compares x[2] with x[0].
    const double* ahead = x + period;
    // A null momentum pointer selects the one-output writer, so nothing is written for the
    // differences.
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

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return kernels::lag_window::pair_indicator<Pairs, Options>(inputs, options, sel);
}

}  // namespace kelvox::indicators::roc
