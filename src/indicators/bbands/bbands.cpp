/*
 * Computes Bollinger bands for one series and a state that continues them. indicator checks the
 * options, seeds the window sums over the first period values and runs advance over the rest.
 * create then copies the last period inputs into the state. batch_indicator runs the stored
 * window's slide, whose pointer advance reads as period stored values followed by the new ones.
 * This lets the sums carry on from where the previous call ended.
 */
#include "indicators/bbands/bbands.hpp"

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::bbands {

// Plain additions in index order with no compensation; a count of 0 leaves both sums at 0.
stddev::State seed(const double* x, std::size_t count) {
    double sum = 0.0, sum_sq = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = sum + x[i];
        sum_sq = sum_sq + x[i] * x[i];
    }
    return stddev::State{sum, sum_sq};
}

// A leaf: the two sums stay in registers.
[[gnu::noinline]] void advance(const double* x, std::size_t period, std::size_t steps, double multiplier,
                               double std_dev, stddev::State& st, double* lower, double* middle, double* upper) {
    // The sums are local copies and go back into st only after the loop, so st ends with the last
    // window's sums.
    double sum = st.sum, sum_sq = st.sum_sq;
    // in[i] enters the window while x[i], period values earlier, leaves it. Example: with period
    // 3, step 0 adds x[3] and drops x[0].
    const double* in = x + period;
    for (std::size_t i = 0; i < steps; ++i) {
        stddev::slide(sum, sum_sq, in[i], x[i]);
        double mean;
        // mean is left unset here; deviation fills it through the reference and returns the scaled
        // deviation.
        const double dev = stddev::deviation(sum, sum_sq, multiplier, mean);
        middle[i] = mean;
        // The upper band is std_dev * dev + mean with one rounding; the lower band uses -std_dev
        // the same way.
        upper[i] = kernels::lane_packs::fma(std_dev, dev, mean);
        lower[i] = kernels::lane_packs::fma(-std_dev, dev, mean);
    }
    st = stddev::State{sum, sum_sq};
}

IndicatorState IndicatorState::create(common::Slice real, std::uint64_t period, stddev::State st, double multiplier,
                                      double std_dev) {
    // A series shorter than the period is an internal error here; user-facing length errors come
    // from the callers' checks.
    ensure(period <= real.size(), "bbands: series shorter than the period");
    IndicatorState s;
    // The end iterator minus a signed offset gives the last period values.
    s.real.assign(real.end() - static_cast<std::ptrdiff_t>(period), real.end());
    s.state = st;
    s.period = period;
    s.multiplier = multiplier;
    s.std_dev = std_dev;
    return s;
}

json::state_check::Verdict IndicatorState::check_window() const {
    // Period 0 is reported on its own before the window length is compared.
    if (period == 0) return json::state_check::period_below_one(period);
    return json::state_check::check_length(real.size(), "real", period);
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = check_window()) return v;
    // The stored multiplier is compared against multiplier_for(period), and std_dev must stay
    // above 0.
    if (auto v = json::state_check::check_value(multiplier, "multiplier", multiplier_for(period))) return v;
    return json::state_check::check_number_above(std_dev, "std_dev", 0.0);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // The empty-input test comes first, so NotEnoughData wins over InvalidIndicatorState.
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (check_window()) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = x.size();
    // Three outputs of k values each, in advance's lower, middle, upper argument order.
    common::Outputs out = common::allocate_outputs({k, k, k});
    real.slide(x, [&](const double* c) {
        advance(c, period, k, multiplier, std_dev, state, out[0].data(), out[1].data(), out[2].data());
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const double width = checked->value;
    const common::Slice x = inputs[0];
    // The header's length rule, more than p values, keeps this from wrapping. Example: 25 values
    // with period 20 give 5 steps.
    const std::size_t steps = x.size() - p;
    const double m = multiplier_for(p);
    // The seed sums cover x[0..p-1], and advance starts adding at x[p].
    stddev::State st = seed(x.data(), p);
    common::Outputs out = common::allocate_outputs({steps, steps, steps});
    advance(x.data(), p, steps, m, width, st, out[0].data(), out[1].data(), out[2].data());
    // The last p inputs form the same window that the final st sums.
    return std::pair{std::move(out), IndicatorState::create(x, p, st, m, width)};
}

}  // namespace kelvox::indicators::bbands
