/*
 * Computes the average true range over high, low and close bars. init_state seeds the record from
 * the first period bars, and advance runs Wilder's update over the later bars through one of two
 * non-inlined copies of the bar loop. The returned IndicatorState keeps the record and
 * multipliers, and batch_indicator continues it over new bars with the same advance.
 */
#include "indicators/atr/atr.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::atr {

State State::init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                        std::span<double> tr_out, bool as_sum) {
    ensure(!high.empty() && !low.empty(), "atr: seed without bars");
    ensure(period >= 1 && period <= close.size(), "atr: seed period outside the close series");
    ensure(tr_out.empty() || tr_out.size() >= period - 1, "atr: true-range output shorter than the seed");
    // Bar 0 has no previous close, so its range is plain high - low.
    double sum = high[0] - low[0];
    if (period < high.size()) {
        const std::uint64_t bars = std::min<std::uint64_t>({period, high.size(), low.size()});
        for (std::uint64_t i = 1; i < bars; ++i) {
            const double t = true_range(high[i], low[i], close[i - 1]);
            if (!tr_out.empty()) tr_out[i - 1] = t;
            sum += t;
        }
    }
    // With the docstring's bars and period 3, the sum is 2 + 3 + 1 = 6, giving a mean of 2 and a
    // prev_close of 10.5.
    return State{as_sum ? sum : sum / static_cast<double>(period), close[period - 1]};
}

namespace {
// The bar loop, one copy with and one without the tr store.
template <bool WithTr>
[[gnu::noinline]] State advance_bars(const double* high, const double* low, const double* close, std::size_t count,
                                     State st, double m, double h, double* atr_out, double* tr_out) {
    return wilder_bars(high, low, close, count, st, m, h, [&](std::size_t i, double t, double a) {
        atr_out[i] = a;
        if constexpr (WithTr) tr_out[i] = t;
    });
}
}  // namespace

State advance(const double* high, const double* low, const double* close, std::size_t count, State st,
              const Multipliers& m, double* atr_out, double* tr_out) {
    // No bars leaves the record as it came.
    if (count == 0) return st;
    // Not streamed: the loop waits on one fused multiply-add per bar, and
    // its stores ride along for free, where a separate copy would not.
    if (tr_out) return advance_bars<true>(high, low, close, count, st, m[0], m[1], atr_out, tr_out);
    return advance_bars<false>(high, low, close, count, st, m[0], m[1], atr_out, nullptr);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // Fails before any write, so a rejected call leaves the state as it was.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    const bool with_tr = sel.get(0);
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k});
    // The state is replaced only after every new bar is done.
    state = advance(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, state, multipliers, outputs[0].data(),
                    with_tr ? outputs[1].data() : nullptr);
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
    const bool with_tr = sel.get(0);
    // The option check has ensured n >= p + 1, so n - p is at least 1. tr gets n - 1 values only
    // when it is selected; otherwise it stays empty.
    common::Outputs outputs = common::allocate_outputs({n - p}, sel, {n - 1});
    common::Vec& tr = outputs[1];

    IndicatorState s;
    // An empty tr makes the seed skip its stores; otherwise the seed fills tr[0 .. p - 2].
    s.state = State::init_state(high, low, close, p, std::span<double>(tr.data(), tr.size()), false);
    s.multipliers = multipliers_for(p);
    // The steady state starts at bar p, and its true ranges continue at tr[p - 1], right after the
    // seed's.
    s.state = advance(high.data() + p, low.data() + p, close.data() + p, n - p, s.state, s.multipliers,
                      outputs[0].data(), with_tr ? tr.data() + (p - 1) : nullptr);
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::atr
