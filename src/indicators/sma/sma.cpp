#include "indicators/sma/sma.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::sma {

// The steady-state step over `count` values: `x` holds `period` history
// values followed by the new ones. Kept a leaf function so the running sum
// stays in a vector register (nothing in the loop has to survive a call).
[[gnu::noinline]] double advance(const double* x, double* out, std::size_t count, std::size_t period, double multiplier,
                                 double sum) {
    for (std::size_t i = 0; i < count; ++i) {
        sum = sum + (x[period + i] - x[i]);
        out[i] = multiplier * sum;
    }
    return sum;
}

Result<common::Outputs> Module::batch(IndicatorState& s, const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (s.period == 0 || s.real.size() != s.period) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    const std::size_t p = s.real.size();
    common::Vec out(k);
    s.sum = s.real.slide(x, [&](const double* c) { return advance(c, out.data(), k, p, s.multiplier, s.sum); });
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < p; ++i) sum += x[i];
    const double multiplier = multiplier_for(p);

    common::Vec out(n - p);
    sum = advance(x.data(), out.data(), n - p, p, multiplier, sum);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState::create(x, p, sum, multiplier)};
}

}  // namespace kelvox::indicators::sma
