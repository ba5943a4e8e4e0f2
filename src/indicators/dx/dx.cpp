/*
 * Computes DX on top of DI's directional state. Both the one-shot indicator and the state's
 * batch_indicator go through cycle. cycle picks one of four compiled copies of the bar loop,
 * chosen by which optional targets are non-null. indicator first seeds the state from the leading
 * bars with di::State::init_state, then cycles over the remaining n - p bars. batch_indicator
 * continues the stored state over new bars.
 */
#include "indicators/dx/dx.hpp"

namespace kelvox::indicators::dx {

namespace {
// The bar loop, one copy per selection of the optional outputs.
template <bool Atr, bool Tr>
[[gnu::noinline]] di::State cycle_bars(const double* high, const double* low, const double* close, std::size_t count,
                                       di::State st, double m, double h, Targets out) {
    return di::bars(high, low, close, count, st, m, [&](std::size_t i, kernels::lane_packs::Pack<2> sums, double a,
                                                        double tr) {
        // The index of the two updated directional sums.
        out.dx[i] = kernels::directional::index(sums[0], sums[1]);
        // h is m[1], the 1 - m factor, applied to the running value a.
        if constexpr (Atr) out.atr[i] = h * a;
        if constexpr (Tr) out.tr[i] = tr;
    });
}

// An empty Vec means the output was not selected, so the null target makes cycle skip it.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }
}  // namespace

di::State cycle(const double* high, const double* low, const double* close, std::size_t count, di::State st,
                const atr::Multipliers& m, const Targets& out) {
    // No bars: the state comes back unchanged and no target is touched.
    if (count == 0) return st;
    // Choosing the copy once here keeps the per-bar loop free of tests on the optional targets.
    if (out.atr) {
        if (out.tr) return cycle_bars<true, true>(high, low, close, count, st, m[0], m[1], out);
        return cycle_bars<true, false>(high, low, close, count, st, m[0], m[1], out);
    }
    if (out.tr) return cycle_bars<false, true>(high, low, close, count, st, m[0], m[1], out);
    return cycle_bars<false, false>(high, low, close, count, st, m[0], m[1], out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // Input errors return here, before `state` is touched.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k});
    state = cycle(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, state, multipliers,
                  Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(outputs[2])});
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
    // Worked sizes for p = 14, n = 100: dx and atr get 86 values each and tr gets 99.
    common::Outputs outputs = common::allocate_outputs({n - p}, sel, {n - p, n - 1});
    common::Vec& tr = outputs[2];

    IndicatorState s;
    // init_state is given the whole tr buffer. The cycle below writes tr only from index p - 1 on;
    // with p = 14 that is slots 13 to 98, one for each of the 86 bars.
    s.state = di::State::init_state(high, low, close, p, std::span<double>(tr.data(), tr.size()));
    s.multipliers = atr::multipliers_for(p);
    // All three series start at bar p, the first bar that yields a dx value.
    s.state = cycle(high.data() + p, low.data() + p, close.data() + p, n - p, s.state, s.multipliers,
                    Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(tr, p - 1)});
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::dx
