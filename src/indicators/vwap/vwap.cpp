/*
 * Computes VWAP in one forward pass. run picks a variant of bars by whether a typical-price buffer
 * was given. The one-shot indicator calls it from zero sums; batch_indicator calls it from the
 * stored sums and then replaces them. The sums carry across calls, so a continued series must pass
 * each bar once, in order.
 */
#include "indicators/vwap/vwap.hpp"

namespace kelvox::indicators::vwap {

namespace {
// Two add chains per bar; the division and the typical price beside them.
template <bool Tp>
[[gnu::noinline]] IndicatorState bars(const double* high, const double* low, const double* close,
                                      const double* volume, std::size_t count, IndicatorState st, double* out,
                                      double* tp_out) {
    double pv = st.pv_sum, vol = st.vol_sum;
    for (std::size_t i = 0; i < count; ++i) {
        const double tp = typical_price(high[i], low[i], close[i]);
        // The bar's own volume joins both sums before the division. Example: from zero sums, a bar
        // with tp 10 and volume 2 gives pv 20, vol 2, out 20 / 2 = 10.
        vol = vol + volume[i];
        pv = pv + tp * volume[i];
        out[i] = pv / vol;
        if constexpr (Tp) tp_out[i] = tp;
    }
    return IndicatorState{pv, vol};
}
}  // namespace

IndicatorState run(const double* high, const double* low, const double* close, const double* volume,
                   std::size_t count, IndicatorState st, double* out, double* tp) {
    if (tp) return bars<true>(high, low, close, volume, count, st, out, tp);
    return bars<false>(high, low, close, volume, count, st, out, nullptr);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel) {
    // Both checks run before *this is assigned, so a rejected call leaves the sums unchanged.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n});
    *this = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), n, *this, o[0].data(),
                o[1].empty() ? nullptr : o[1].data());
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    const std::size_t n = inputs[0].size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n});
    // Starting from zero sums, a first bar with volume 0 gives 0 / 0, which is NaN.
    const IndicatorState s = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), n,
                                 IndicatorState{}, o[0].data(), o[1].empty() ? nullptr : o[1].data());
    return std::pair{std::move(o), s};
}

}  // namespace kelvox::indicators::vwap
