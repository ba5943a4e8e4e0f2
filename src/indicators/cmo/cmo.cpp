/*
 * Computes the Chande momentum oscillator. `init_state` sums the up and down parts of the first p
 * changes. `advance` then adds each entering change's parts, subtracts the leaving change's parts
 * and writes the oscillator. `indicator` seeds, runs over the rest of the series and keeps its
 * last p + 1 values. `batch_indicator` continues through `lag_window::advance_one`, which supplies
 * those values followed by the new ones.
 */
#include "indicators/cmo/cmo.hpp"

#include "core/internal_error.hpp"
#include "kernels/lag_window.hpp"

namespace kelvox::indicators::cmo {

State State::init_state(common::Slice series, std::uint64_t period) {
    ensure(period < series.size(), "cmo: seed needs period + 1 values");
    Parts sums{0.0, 0.0};
    // The loop reads x[0] .. x[p]; the `ensure` above guarantees they exist.
    for (std::size_t i = 1; i <= period; ++i) sums = sums + parts(series[i] - series[i - 1]);
    return State{sums[0], sums[1]};
}

// A leaf function: the sums stay in one register across the loop.
[[gnu::noinline]] void advance(const double* w, double* out, std::size_t n, std::size_t period, State& s) {
    Parts sums{s.up_sum, s.down_sum};
    // With p = 2, step 0 adds x[3] - x[2] and removes x[1] - x[0], the oldest of the seed's two
    // changes.
    const double* in = w + period;  // in[j + 1] - in[j] enters at step j
    for (std::size_t j = 0; j < n; ++j) out[j] = step(sums, in[j + 1] - in[j], w[j + 1] - w[j]);
    s = State{sums[0], sums[1]};
}

IndicatorState IndicatorState::create(common::Slice series, std::uint64_t period, const State& sums) {
    return IndicatorState{kernels::lag_window::tail<1>(series, period), sums, period};
}

json::state_check::Verdict IndicatorState::validate() const { return kernels::lag_window::validate<1>(real, "real", period); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    return kernels::lag_window::advance_one<1>(
        real, period, inputs[0],
        [this](const double* w, double* out, std::size_t m) { advance(w, out, m, period, state); });
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    State sums = State::init_state(x, p);
    // The options check requires at least p + 2 values, so n is at least 1.
    const std::size_t n = x.size() - p - 1;
    common::Vec out(n);
    advance(x.data(), out.data(), n, p, sums);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), IndicatorState::create(x, p, sums)};
}

}  // namespace kelvox::indicators::cmo
