/*
 * Computes the detrended price oscillator: a shifted input value minus a simple moving average
 * kept as a running sum. indicator sums the first p values, then advance slides the sum one bar
 * per output and writes dpo and, when selected, the mean. The IndicatorState keeps the last p
 * inputs, the sum, the multiplier and the shift. batch_indicator resumes advance over those p
 * values followed by the new ones.
 */
#include "indicators/dpo/dpo.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::dpo {

namespace {
template <bool Sma>
void run(const double* x, std::size_t count, std::size_t period, std::size_t dpo_period, double& sum,
         double multiplier, double* dpo_out, double* sma_out) {
    // shifted[i] is x[period + i - dpo_period]: the value dpo_period bars before the newest bar of
    // step i's window.
    const double* shifted = x + (period - dpo_period);
    double s = sum;
    for (std::size_t i = 0; i < count; ++i) {
        // Adds the value entering the window and drops the one p bars back, so s stays the sum of
        // x[i + 1 .. period + i].
        s = s + (x[period + i] - x[i]);
        // The multiplier is checked against multiplier_for(period), so the mean is a product
        // instead of a division per bar.
        const double mean = multiplier * s;
        dpo_out[i] = shifted[i] - mean;
        if constexpr (Sma) sma_out[i] = mean;
    }
    sum = s;
}
}  // namespace

// A leaf function: the running sum stays in a register through the loop.
[[gnu::noinline]] double advance(const double* x, std::size_t count, std::size_t period, std::size_t dpo_period,
                                 double sum, double multiplier, double* dpo_out, double* sma_out) {
    // The two instantiations keep the test for the optional mean out of the loop.
    if (sma_out)
        run<true>(x, count, period, dpo_period, sum, multiplier, dpo_out, sma_out);
    else
        run<false>(x, count, period, dpo_period, sum, multiplier, dpo_out, nullptr);
    return sum;
}

IndicatorState IndicatorState::create(std::span<const double> data, std::uint64_t period, std::uint64_t dpo_period,
                                      double sum, double multiplier) {
    // indicator's option check already requires at least p values, so a shorter series here is an
    // internal error.
    ensure(period <= data.size(), "dpo: series shorter than the period");
    IndicatorState s;
    s.real.assign(data.end() - static_cast<std::ptrdiff_t>(period), data.end());
    s.multiplier = multiplier;
    s.sum = sum;
    s.dpo_period = dpo_period;
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::check_window() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto r = json::state_check::check_length(real.size(), "real", period)) return r;
    return json::state_check::check_equal(dpo_period, "dpo_period", shift_for(period));
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = check_window()) return r;
    // validate also checks the multiplier against the period, while batch_indicator tests only the
    // window and the shift.
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (check_window()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    // Each new value gives one output, so k values yield k dpo values and, if selected, k means.
    common::Outputs out = common::allocate_outputs({k}, sel, {k});
    // slide hands advance the p saved values followed by the new ones, so x[i] in run can reach
    // back into the window. The sum that advance returns is stored back into the state.
    sum = real.slide(x, [&](const double* c) {
        return advance(c, k, period, dpo_period, sum, multiplier, out[0].data(), out[1].empty() ? nullptr : out[1].data());
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    double sum = 0.0;
    // The seed sum covers x[0 .. p - 1] and writes nothing, since the first output comes when the
    // window first slides to bar p: 12 values with p 5 give 7 outputs.
    for (std::size_t i = 0; i < p; ++i) sum += x[i];
    const double multiplier = multiplier_for(p);
    const std::size_t count = x.size() - p;
    common::Outputs out = common::allocate_outputs({count}, sel, {count});
    sum = advance(x.data(), count, p, shift_for(p), sum, multiplier, out[0].data(),
                  out[1].empty() ? nullptr : out[1].data());
    return std::pair{std::move(out), IndicatorState::create(x, p, shift_for(p), sum, multiplier)};
}

}  // namespace kelvox::indicators::dpo
