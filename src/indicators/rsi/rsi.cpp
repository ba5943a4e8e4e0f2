/*
 * Seeds, checks and runs the single-series RSI. indicator validates the options, builds the seed
 * from the first period moves and hands the rest of the series to advance. batch_indicator
 * continues a held state over new values through the same advance, so a fresh run and a
 * continuation share one loop and give the same bits.
 */
#include "indicators/rsi/rsi.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::rsi {

// Example: period 2 over [10, 12, 11] sums moves +2 and -1 into up 2 and down 1, giving the state
// {1, 0.5, 11}.
State State::init_state(common::Slice series, std::uint64_t period) {
    ensure(period >= 1 && period < series.size(), "rsi: seed needs period + 1 values");
    double up = 0.0, down = 0.0;
    for (std::size_t i = 1; i <= period; ++i) {
        double u, d;
        seed_moves(series[i] - series[i - 1], u, d);
        up = up + u;
        down = down + d;
    }
    const double p = static_cast<double>(period);
    return State{up / p, down / p, series[period]};
}

json::state_check::Verdict State::validate() const {
    // The negated >= also catches NaN, and signbit catches -0.0, which passes >= 0 but breaks the
    // step's assumption that averages are +0.0 or more.
    if (!(up_sum >= 0.0) || std::signbit(up_sum)) return json::state_check::value_out_of_range(up_sum, "up_sum >= 0");
    if (!(down_sum >= 0.0) || std::signbit(down_sum))
        return json::state_check::value_out_of_range(down_sum, "down_sum >= 0");
    return std::nullopt;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_wilder_pair(multipliers, "multipliers")) return v;
    return state.validate();
}

// A leaf function, so the averages stay in registers across the loop.
[[gnu::noinline]] void advance(const double* x, double* out, std::size_t n, double h, double l, State& s) {
    double up = s.up_sum, down = s.down_sum, prev = s.prev_real;
    for (std::size_t i = 0; i < n; ++i) out[i] = step(up, down, prev, x[i], h, l);
    // The state is written back once, after the whole run.
    s = State{up, down, prev};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // An empty slice returns NotEnoughData before any step, so the state stays as it was.
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Vec out(x.size());
    // multipliers[0] is h, which weighs the previous average, and multipliers[1] is l, which
    // weighs the new move.
    advance(x.data(), out.data(), x.size(), multipliers[0], multipliers[1], state);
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
    IndicatorState s{State::init_state(x, p), multipliers_for(p)};
    // x[period] is taken by the seed as prev_real, so the outputs start at position p + 1. With 20
    // values and p = 14 this gives 5 outputs, and a series of exactly p + 1 values gives none.
    const std::size_t n = x.size() - p - 1;
    common::Vec out(n);
    advance(x.data() + p + 1, out.data(), n, s.multipliers[0], s.multipliers[1], s.state);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::rsi
