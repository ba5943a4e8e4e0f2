/*
 * Computes the efficiency ratio in two phases. init sums the first period absolute changes and
 * writes the first ratio. advance slides that sum one value at a time and writes one ratio per
 * step. The state keeps the last period + 1 values together with the sum, so batch_indicator can
 * resume through the lag-window helper without recomputing the sum.
 */
#include "indicators/ef/ef.hpp"

#include "core/internal_error.hpp"
#include "kernels/lag_window.hpp"

namespace kelvox::indicators::ef {

double init(common::Slice series, std::uint64_t period, std::span<double> out) {
    // The seed reads x[0] to x[period], so a series of exactly period values is rejected.
    ensure(period >= 1 && period < series.size(), "ef: seed needs period + 1 values");
    ensure(!out.empty(), "ef: seed needs an output slot");
    const double sum = kernels::efficiency::window_sum(series.data(), period);
    out[0] = ratio(series[period] - series[0], sum);
    return sum;
}

// A leaf function: the running sum stays in a register.
[[gnu::noinline]] double advance(const double* w, double* out, std::size_t n, std::size_t period, double sum) {
    // Example with period = 3: in = w + 3. Step 0 adds |w[4] - w[3]|, removes |w[1] - w[0]|, and
    // writes the ratio of w[4] - w[1].
    const double* in = w + period;  // in[j + 1] enters at step j, w[j + 1] - w[j] leaves
    for (std::size_t j = 0; j < n; ++j) {
        sum = kernels::efficiency::slide(sum, in[j + 1], in[j], w[j + 1], w[j]);
        // The ratio uses the sum after this step's slide.
        out[j] = ratio(in[j + 1] - w[j + 1], sum);
    }
    return sum;
}

IndicatorState IndicatorState::create(common::Slice series, std::uint64_t period, double sum) {
    return IndicatorState{kernels::lag_window::tail<1>(series, period), period, sum};
}

json::state_check::Verdict IndicatorState::validate() const { return kernels::lag_window::validate<1>(real, "real", period); }

// ef has no optional outputs, so the selection is ignored.
Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    return kernels::lag_window::advance_one<1>(
        real, period, inputs[0],
        [this](const double* w, double* out, std::size_t m) { sum = advance(w, out, m, period, sum); });
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    const std::size_t n = x.size() - p;
    // Worked sizes for a 10-value series with p = 3: 7 outputs.
    common::Vec out(n);
    // init fills out[0] from x[0] to x[3].
    double sum = init(x, p, std::span<double>(out.data(), n));
    // Starting at x itself gives advance its period + 1 history values. Its n - 1 steps write
    // out[1] to out[6], and the last one reaches x[9].
    sum = advance(x.data(), out.data() + 1, n - 1, p, sum);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    // The state copies the last p + 1 values together with the final sum.
    return std::pair{std::move(outputs), IndicatorState::create(x, p, sum)};
}

}  // namespace kelvox::indicators::ef
