/*
 * Runs the NATR bar loop on the ATR's Wilder recurrence. Once per call, cycle_natr picks the
 * compiled copy of the loop that matches which optional outputs are wanted, and both the
 * continuation and the whole-series call feed their new bars through it. The whole-series call
 * first seeds the ATR state from the opening bars, handing the seed the whole tr buffer, then
 * continues from bar p.
 */
#include "indicators/natr/natr.hpp"


namespace kelvox::indicators::natr {

namespace {
// One copy of the bar loop per choice of optional outputs, made once per
// call.
template <bool WithAtr, bool WithTr>
[[gnu::noinline]] atr::State natr_bars(const double* high, const double* low, const double* close, std::size_t count,
                                       double* natr_out, double* atr_out, double* tr_out, atr::State st, double m,
                                       double h) {
    // Each bar i gets the Wilder step's true range t and ATR a. natr is always written; atr and tr
    // are written only in the copies compiled for them, so their pointers, null when unselected,
    // are never touched.
    return atr::wilder_bars(high, low, close, count, st, m, h, [&](std::size_t i, double t, double a) {
        if constexpr (WithAtr) atr_out[i] = a;
        if constexpr (WithTr) tr_out[i] = t;
        natr_out[i] = normalize(a, close[i]);
    });
}
}  // namespace

void cycle_natr(const double* high, const double* low, const double* close, std::size_t count, double* natr_out,
                double* atr_out, double* tr_out, atr::State& st, const atr::Multipliers& m) {
    if (count == 0) return;
    if (atr_out && tr_out)
        st = natr_bars<true, true>(high, low, close, count, natr_out, atr_out, tr_out, st, m[0], m[1]);
    else if (atr_out)
        st = natr_bars<true, false>(high, low, close, count, natr_out, atr_out, nullptr, st, m[0], m[1]);
    else if (tr_out)
        st = natr_bars<false, true>(high, low, close, count, natr_out, nullptr, tr_out, st, m[0], m[1]);
    else
        st = natr_bars<false, false>(high, low, close, count, natr_out, nullptr, nullptr, st, m[0], m[1]);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    const bool with_atr = sel.get(0), with_tr = sel.get(1);
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k});
    cycle_natr(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, outputs[0].data(),
               with_atr ? outputs[1].data() : nullptr, with_tr ? outputs[2].data() : nullptr, state, multipliers);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    const std::size_t n = high.size();
    const bool with_atr = sel.get(0), with_tr = sel.get(1);
    // natr and atr start at bar p and hold n - p values; tr holds n - 1. The loop writes tr from
    // entry p - 1 on, and the earlier entries are left to the seed. For example, n = 10 and p = 3
    // give 7 natr values and 9 tr values, with the loop writing tr[2 .. 9).
    common::Outputs outputs = common::allocate_outputs({n - p}, sel, {n - p, n - 1});
    common::Vec& tr = outputs[2];

    IndicatorState s;
    s.state = atr::State::init_state(high, low, close, p, std::span<double>(tr.data(), tr.size()), false);
    s.multipliers = atr::multipliers_for(p);
    // The loop continues from bar p, so natr value j belongs to bar p + j, and the state it leaves
    // is what batch_indicator resumes from.
    cycle_natr(high.data() + p, low.data() + p, close.data() + p, n - p, outputs[0].data(),
               with_atr ? outputs[1].data() : nullptr, with_tr ? tr.data() + (p - 1) : nullptr, s.state, s.multipliers);
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::natr
