/*
 * Computes Keltner channels over high, low and close. The middle line is an exponential average of
 * the close, with bands a half-width above and below it that step derives from the running average
 * true range and the step factor. multipliers_for pairs the ATR weights with the average's alpha,
 * and init_state warms both up on the first period bars. cycle picks a loop compiled for the
 * selected optional outputs. IndicatorState stores multipliers, running state and step factor, so
 * batch_indicator continues bar by bar.
 */
#include "indicators/keltnerchannel/keltnerchannel.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::keltnerchannel {

Multipliers multipliers_for(std::uint64_t period) {
    const atr::Multipliers w = atr::multipliers_for(period);
    // e.g. period 9 gives alpha = 0.2 and 1 - alpha = 0.8; the first pair comes unchanged from
    // atr::multipliers_for.
    const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
    return {{w[0], w[1]}, {alpha, 1.0 - alpha}};
}

json::state_check::Verdict IndicatorState::validate() const {
    const auto& [wilder, average] = multipliers;
    // Each pair is checked by its own rule, ATR's first, and the first failing verdict is
    // returned.
    if (auto v = atr::check_multipliers({wilder.first, wilder.second}, "multipliers[0]")) return v;
    if (auto v = json::state_check::check_smoothing_pair({average.first, average.second}, "multipliers[1]")) return v;
    return json::state_check::check_number_above(step, "step", 0.0);
}

State State::init_state(const common::Inputs<3>& inputs, std::uint64_t period, double alpha, double one_less_alpha,
                        std::span<double> tr_out) {
    ensure(period >= 1 && period < inputs[0].size() && inputs[1].size() == inputs[0].size() &&
               inputs[2].size() == inputs[0].size(),
           "keltnerchannel: warm-up needs period + 1 bars");
    State st;
    st.atr_state = atr::State::init_state(inputs[0], inputs[1], inputs[2], period, tr_out, false);
    const double* close = inputs[2].data();
    // The average starts at close[0] and folds in closes 1 to period - 1, so the cycle's first
    // step, on bar period, moves it on by one more close.
    double ema = close[0];
    for (std::size_t i = 1; i < period; ++i) ema = kernels::lane_packs::fma(ema, one_less_alpha, alpha * close[i]);
    st.ema = ema;
    return st;
}

namespace {

// One leaf per selection: the three running values stay in registers.
template <bool Atr, bool Tr>
[[gnu::noinline]] void run(const double* high, const double* low, const double* close, std::size_t k, double m,
                           double one_less_m, double alpha, double one_less_alpha, double width, State& st,
                           double* lower, double* middle, double* upper, double* atr_out, double* tr_out) {
    double ema = st.ema, atr = st.atr_state.atr, pc = st.atr_state.prev_close;
    for (std::size_t i = 0; i < k; ++i) {
        double tr;
        // step moves ema, atr and pc forward by reference, sets tr, and returns the half-width
        // used for both bands.
        const double w = step(ema, atr, pc, high[i], low[i], close[i], one_less_alpha, alpha, m, one_less_m, width, tr);
        middle[i] = ema;
        upper[i] = ema + w;
        lower[i] = ema - w;
        if constexpr (Atr) atr_out[i] = atr;
        if constexpr (Tr) tr_out[i] = tr;
    }
    st.ema = ema;
    // Written back once after the loop so the next call continues from the last bar.
    st.atr_state = atr::State{atr, pc};
}

// An unselected optional output is empty and becomes null, which makes cycle take the loop without
// it.
double* data_or_null(common::Vec& v, std::size_t from) { return v.empty() ? nullptr : v.data() + from; }

}  // namespace

void cycle(const double* high, const double* low, const double* close, std::size_t k, const Multipliers& mult,
           double step_factor, State& st, double* lower, double* middle, double* upper, double* atr, double* tr) {
    const auto [m, one_less_m] = mult.first;
    const auto [alpha, one_less_alpha] = mult.second;
    if (atr && tr)
        run<true, true>(high, low, close, k, m, one_less_m, alpha, one_less_alpha, step_factor, st, lower, middle,
                        upper, atr, tr);
    else if (atr)
        run<true, false>(high, low, close, k, m, one_less_m, alpha, one_less_alpha, step_factor, st, lower, middle,
                         upper, atr, tr);
    else if (tr)
        run<false, true>(high, low, close, k, m, one_less_m, alpha, one_less_alpha, step_factor, st, lower, middle,
                         upper, atr, tr);
    else
        run<false, false>(high, low, close, k, m, one_less_m, alpha, one_less_alpha, step_factor, st, lower, middle,
                          upper, atr, tr);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t k = inputs[0].size();
    if (k == 0) return IndicatorError::NotEnoughData;
    // Mismatched lengths return InvalidInputs before anything is allocated or the state is
    // touched.
    if (inputs[1].size() != k || inputs[2].size() != k) return IndicatorError::InvalidInputs;
    common::Outputs out = common::allocate_outputs({k, k, k}, sel, {k, k});
    cycle(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, multipliers, step, state, out[0].data(),
          out[1].data(), out[2].data(), data_or_null(out[3], 0), data_or_null(out[4], 0));
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel) {
    const std::uint64_t p = o.period;
    const std::size_t n = inputs[0].size();
    const Multipliers mult = multipliers_for(p);
    // The tr output has n - 1 slots; the cycle writes its n - p true ranges from slot p - 1 on,
    // the earlier slots being left to the span given to init_state; e.g. n = 20, p = 5 gives 15
    // band values and 19 true ranges.
    common::Outputs out = common::allocate_outputs({n - p, n - p, n - p}, sel, {n - p, n - 1});
    State st = State::init_state(inputs, p, mult.second.first, mult.second.second, std::span<double>(out[4]));
    // Every series is offset by p, so band output i belongs to bar p + i.
    cycle(inputs[0].data() + p, inputs[1].data() + p, inputs[2].data() + p, n - p, mult, o.value, st, out[0].data(),
          out[1].data(), out[2].data(), data_or_null(out[3], 0), data_or_null(out[4], p - 1));
    return std::pair{std::move(out), IndicatorState{mult, st, o.value}};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // compute runs only when the options pass; otherwise the check's error is returned.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p, sel); });
}

}  // namespace kelvox::indicators::keltnerchannel
