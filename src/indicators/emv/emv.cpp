/*
 * Computes ease of movement for a first call and for continuations. Both hand a run of bars to one
 * helper, which scores each bar against the median price of the bar before it and returns the last
 * bar's median. The state keeps that median, so the next batch's first bar has its predecessor.
 * indicator seeds the predecessor from bar 0 and scores from bar 1, while batch_indicator starts
 * from the stored median.
 */
#include "indicators/emv/emv.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::emv {

namespace {
// The bars [0, count): bar 0 against `prev`, bar i > 0 against bar i - 1's
// median, formed again from its prices (the same bits), so the bars are
// independent of each other. Returns the last bar's median.
template <bool Med>
[[gnu::noinline]] double bars(const double* high, const double* low, const double* volume, std::size_t count,
                              double prev, double* out, double* med) {
    out[0] = value(high[0], low[0], volume[0], prev);
    if constexpr (Med) med[0] = median_price(high[0], low[0]);
    for (std::size_t i = 1; i < count; ++i) {
        out[i] = value(high[i], low[i], volume[i], median_price(high[i - 1], low[i - 1]));
        if constexpr (Med) med[i] = median_price(high[i], low[i]);
    }
    return median_price(high[count - 1], low[count - 1]);
}

double run(const double* high, const double* low, const double* volume, std::size_t count, double prev, double* out,
           double* med) {
    // Both callers pass at least one bar after their length checks. With none, bars would read
    // high[0] and index count - 1 out of range.
    ensure(count >= 1, "emv: a run without bars");
    // Picking the template at run time keeps the median store out of the loop when medprice is not
    // selected.
    if (med) return bars<true>(high, low, volume, count, prev, out, med);
    return bars<false>(high, low, volume, count, prev, out, nullptr);
}
}  // namespace

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // A failed check returns before prev_medprice is written, which leaves the state unchanged.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    // Both outputs get n values here, because even the first new bar has a predecessor in the
    // stored median.
    common::Outputs o = common::allocate_outputs({n}, sel, {n});
    // Example: with a stored median of 10 and a new bar with high 12, low 10 and volume 2, the
    // median is 11 and the range 2, giving (2 * (1 * 10000)) / 2 = 10000.
    prev_medprice = run(inputs[0].data(), inputs[1].data(), inputs[2].data(), n, prev_medprice, o[0].data(),
                        o[1].empty() ? nullptr : o[1].data());
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto c = options::check<Options>(inputs, options); !c) return c.error();
    const std::size_t n = inputs[0].size();
    // emv gets n - 1 values because bar 0 has no predecessor. medprice gets n, bar 0 included.
    common::Outputs o = common::allocate_outputs({n - 1}, sel, {n});
    // Options require two bars, so n - 1 >= 1. Bar 0's median seeds the run, which starts at bar 1
    // through the +1 offsets.
    const double first = median_price(inputs[0][0], inputs[1][0]);
    double* med = o[1].empty() ? nullptr : o[1].data();
    if (med) med[0] = first;
    IndicatorState s;
    s.prev_medprice = run(inputs[0].data() + 1, inputs[1].data() + 1, inputs[2].data() + 1, n - 1, first,
                          o[0].data(), med ? med + 1 : nullptr);
    return std::pair{std::move(o), s};
}

}  // namespace kelvox::indicators::emv
