/*
 * Runs the population standard deviation over one series and continues it from a saved state.
 * indicator seeds the two running sums with warm_up, then walk drives lanes_step with a single
 * lane whose entering values run p positions ahead of the leaving ones. create keeps the last
 * period inputs and the sums. batch_indicator repeats the walk over the saved window followed by
 * the new values and stores the sums only after the walk has run.
 */
#include "indicators/stddev/stddev.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::stddev {

State warm_up(const double* x, std::size_t count) {
    // Only the square is fused; the plain sum rounds at each add, as slide does. Example: x =
    // 1,2,3 gives sum 6 and sum_sq 14.
    double sum = 0.0, sum_sq = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        sum = sum + x[i];
        sum_sq = kernels::lane_packs::fma(x[i], x[i], sum_sq);
    }
    return State{sum, sum_sq};
}

IndicatorState IndicatorState::create(std::span<const double> series, std::uint64_t period, double sum,
                                      double sum_sq, double multiplier) {
    ensure(period <= series.size(), "stddev: series shorter than the period");
    IndicatorState s;
    // The last period values are kept oldest first; they are the values that leave on the next
    // continuation.
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(period), series.end());
    s.state = State{sum, sum_sq};
    s.period = period;
    s.multiplier = multiplier;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period)) return v;
    // The multiplier must equal multiplier_for(period), so a restored state and a fresh run give
    // the same bits.
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
}

namespace detail {
// One window walk over x[0 .. p + steps - 1] into fresh outputs.
inline common::Outputs walk(const double* x, std::size_t p, std::size_t steps, double m, State& st,
                            common::OptionalOutputs sel) {
    common::Outputs outputs = common::allocate_outputs({steps}, sel, {steps});
    // One-element arrays, because run_lanes takes per-lane arrays and W = 1 is the single-series
    // kernel.
    std::array<double, 1> sum{st.sum}, sum_sq{st.sum_sq}, mv{m};
    // enter starts p values after leave, so step i adds x[p + i] and drops x[i]; outputs[1]
    // receives means only when the first optional flag is set.
    run_lanes<1>(wants_sma(sel), {x + p}, {x}, {outputs[0].data()}, {outputs[1].data()}, sum, sum_sq, mv, steps);
    st = State{sum[0], sum_sq[0]};
    return outputs;
}
}  // namespace detail

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (period == 0 || real.size() != period) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    const std::size_t p = real.size();
    // The walk updates a copy, and the stored sums change only after it has finished.
    State st = state;
    common::Outputs outputs =
        real.slide(x, [&](const double* c) { return detail::walk(c, p, k, multiplier, st, sel); });
    state = st;
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];

    const std::size_t n = x.size();
    // Example: period 2 and x = 1,3,5 give warm-up sums 4 and 10. The single step adds 5 and drops
    // 1, giving sums 8 and 34, mean 4 and variance 34 * 0.5 - 16 = 1, so the deviation is 1.
    State st = warm_up(x.data(), p);
    const double m = multiplier_for(p);
    common::Outputs outputs = detail::walk(x.data(), p, n - p, m, st, sel);
    return std::pair{std::move(outputs), IndicatorState::create(x, p, st.sum, st.sum_sq, m)};
}

}  // namespace kelvox::indicators::stddev
