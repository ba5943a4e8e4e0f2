/*
 * Computes a linearly weighted moving average of one series, with an optional plain window mean,
 * by updating two running sums. indicator checks the options, seeds the sums from the first p
 * values and derives the period's constants. It then runs advance over the remaining inputs and
 * stores the last p values with the sums in an IndicatorState. batch_indicator continues from that
 * state by sliding the stored window over the new inputs, and validate checks a restored state
 * before it is used.
 */
#include "indicators/wma/wma.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::wma {

State State::init_state(std::span<const double> values) {
    State s;
    for (std::size_t i = 0; i < values.size(); ++i) {
        s.sum += values[i];
        const double wx = static_cast<double>(i + 1) * values[i];
        s.weighted_sum += wx;
    }
    return s;
}

Multipliers multipliers_for(std::uint64_t period) {
    const double p = static_cast<double>(period);
    // For period 3 this gives {1/3, 6, 3}, since (4 * 3) * 0.5 = 6.
    return {1.0 / p, ((p + 1.0) * p) * 0.5, p};
}

json::state_check::Verdict check_multipliers(const Multipliers& found, std::string_view field, std::uint64_t period) {
    const Multipliers m = multipliers_for(period);
    const std::string f(field);
    // The three constants are compared in stored order, and the first mismatch is returned with
    // its index in the field name.
    if (auto v = json::state_check::check_value(found.inv_period, f + "[0]", m.inv_period)) return v;
    if (auto v = json::state_check::check_value(found.weight_total, f + "[1]", m.weight_total)) return v;
    return json::state_check::check_value(found.top_weight, f + "[2]", m.top_weight);
}

IndicatorState IndicatorState::create(std::span<const double> series, const Multipliers& multipliers,
                                      std::uint64_t period, const State& state) {
    // Only the last period values are kept, because they are exactly the values the next steps
    // will drop.
    ensure(period <= series.size(), "wma: series shorter than the period");
    IndicatorState s;
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(period), series.end());
    s.multipliers = multipliers;
    s.state = state;
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period)) return v;
    return check_multipliers(multipliers, "multipliers", period);
}

// A leaf function whose sums are locals: kept in registers, and never
// reloaded because an output store might alias them.
[[gnu::noinline]] State advance(State st, const Multipliers& mult, const double* x_new, const double* x_old,
                                std::size_t count, double* wma_out, double* sma_out) {
    const double m = mult.inv_period, d = mult.weight_total, w = mult.top_weight;
    double sum = st.sum, wsum = st.weighted_sum;
    if (sma_out) {
        for (std::size_t i = 0; i < count; ++i) {
            // The weighted update must use the sum before the new value enters. With window [1, 2,
            // 3], sum is 6 and wsum is 14. Entering 4 gives wsum = (14 - 6) + 3 * 4 = 20 and wma =
            // 20/6. Then sum becomes 6 + (4 - 1) = 9.
            wsum = (wsum - sum) + w * x_new[i];
            wma_out[i] = wsum / d;
            sum = sum + (x_new[i] - x_old[i]);
            sma_out[i] = m * sum;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            wsum = (wsum - sum) + w * x_new[i];
            wma_out[i] = wsum / d;
            sum = sum + (x_new[i] - x_old[i]);
        }
    }
    return State{sum, wsum};
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs,
                                                        common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // Both refusals return before state is assigned, so a failed call leaves the state as it was.
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (period == 0 || real.size() != period) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    const std::size_t p = real.size();
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k});
    common::Vec &wma_out = outputs[0], &sma_out = outputs[1];
    // The slide hands advance a buffer that holds the old window followed by the k new inputs.
    // Value c[i + p] enters while c[i] leaves.
    state = real.slide(x, [&](const double* c) {
        return advance(state, multipliers, c + p, c, k, wma_out.data(), sma_out.empty() ? nullptr : sma_out.data());
    });
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // options::check tests the period and the input length, so x.size() - p below cannot
    // underflow.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    // The first p values only seed the sums, so n = 5 with p = 3 gives 2 outputs.
    const std::size_t count = x.size() - p;
    State st = State::init_state(x.first(p));
    const Multipliers mult = multipliers_for(p);
    common::Outputs outputs = common::allocate_outputs({count}, sel, {count});
    common::Vec &wma_out = outputs[0], &sma_out = outputs[1];
    st = advance(st, mult, x.data() + p, x.data(), count, wma_out.data(), sma_out.empty() ? nullptr : sma_out.data());
    return std::pair{std::move(outputs), IndicatorState::create(x, mult, p, st)};
}

}  // namespace kelvox::indicators::wma
