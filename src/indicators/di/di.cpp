/*
 * Single-series DI. The seed combines the DM and ATR seeds over the first p bars. cycle_calc then
 * picks one of four compiled copies of the bar loop, according to which optional outputs have a
 * target. indicator seeds and then steps bars p .. n - 1, while batch_indicator steps a stored
 * state over new bars. Both pass null in Targets for unselected outputs, and that null is what
 * selects the copy without those stores.
 */
#include "indicators/di/di.hpp"

namespace kelvox::indicators::di {

State State::init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                        std::span<double> tr_out) {
    // Both seeds read the same first period bars, so the previous high, low and close they keep
    // belong to one bar, as State requires.
    return State{dm::State::init_state(high, low, period),
                 atr::State::init_state(high, low, close, period, tr_out, true)};
}

namespace {
// The bar loop, one copy per selection of the optional outputs.
template <bool Atr, bool Tr>
[[gnu::noinline]] State cycle_bars(const double* high, const double* low, const double* close, std::size_t count,
                                   State st, double m, double h, Targets out) {
    namespace lp = kernels::lane_packs;
    return bars(high, low, close, count, st, m, [&](std::size_t i, lp::Pack<2> sums, double a, double tr) {
        // One division per bar, shared by both lines. For example, with a = 4 and sums (1, 2), k =
        // 25 and the lines are 25 and 50.
        const lp::Pack<2> v = percent(lp::broadcast<2>(100.0 / a), sums);
        out.plus[i] = v[0];
        out.minus[i] = v[1];
        // h is 1 - m, so the atr output is the scaled sum, while the state keeps the unscaled sum
        // a.
        if constexpr (Atr) out.atr[i] = h * a;
        if constexpr (Tr) out.tr[i] = tr;
    });
}
}  // namespace

State cycle_calc(const double* high, const double* low, const double* close, std::size_t count, State st,
                 const atr::Multipliers& m, const Targets& out) {
    // With no bars the state comes back untouched and no output pointer is written.
    if (count == 0) return st;
    // The null checks happen once here rather than per bar; each template copy has its unused
    // stores removed at compile time.
    if (out.atr) {
        if (out.tr) return cycle_bars<true, true>(high, low, close, count, st, m[0], m[1], out);
        return cycle_bars<true, false>(high, low, close, count, st, m[0], m[1], out);
    }
    if (out.tr) return cycle_bars<false, true>(high, low, close, count, st, m[0], m[1], out);
    return cycle_bars<false, false>(high, low, close, count, st, m[0], m[1], out);
}

namespace {
// Null marks an unselected optional output for Targets. offset skips slots that the seed has
// already filled.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }
}  // namespace

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // Errors return before state is assigned, so a rejected call leaves the record as it was.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    // In a continuation, atr and tr each have k slots, one per new bar, unlike indicator, where tr
    // has n - 1.
    common::Outputs outputs = common::allocate_outputs({k, k}, sel, {k, k});
    state = cycle_calc(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, state, multipliers,
                       Targets{outputs[0].data(), outputs[1].data(), data_or_null(outputs[2]),
                               data_or_null(outputs[3])});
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
    // tr has one slot per bar after bar 0. The seed fills slots 0 .. p - 2 (bars 1 .. p - 1) and
    // the loop fills the rest from slot p - 1. For example, with n = 20 and p = 14, the seed
    // writes slots 0..12, the loop writes 13..18, and each DI line gets 6 values.
    common::Outputs outputs = common::allocate_outputs({n - p, n - p}, sel, {n - p, n - 1});
    common::Vec& tr = outputs[3];

    IndicatorState s;
    s.state = State::init_state(high, low, close, p, std::span<double>(tr.data(), tr.size()));
    // The multipliers must be set before cycle_calc reads them from s.
    s.multipliers = atr::multipliers_for(p);
    // Stepping starts at bar p because the seed consumed bars 0 .. p - 1. options::check
    // guarantees at least p + 1 bars, so n - p is at least 1.
    s.state = cycle_calc(high.data() + p, low.data() + p, close.data() + p, n - p, s.state, s.multipliers,
                         Targets{outputs[0].data(), outputs[1].data(), data_or_null(outputs[2]),
                                 data_or_null(tr, p - 1)});
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::di
