/*
 * Computes the rate of change ratio on the shared lag-window kernel. `ratios` applies `Ratio` to
 * each value paired with the value `period` earlier, and `indicator` leaves the checks and state
 * to the lag-window code through `Pairs`.
 */
#include "indicators/rocr/rocr.hpp"

namespace kelvox::indicators::rocr {

namespace {
struct Ratio {
    // Divides by the guarded older value: 105 after 100 gives 1.05, and a zero or negative older
    // value divides by the epsilon.
    double operator()(double ahead, double x) const { return ahead / denominator(x); }
};
}  // namespace

void ratios(const double* x, std::size_t period, std::size_t count, double* out, bool always_stream) {
    kernels::lag_window::pairs(x, period, count, out, Ratio{}, always_stream);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return kernels::lag_window::pair_indicator<Pairs, Options>(inputs, options, sel);
}

}  // namespace kelvox::indicators::rocr
