/*
 * Computes the Elder ray: bull power is high minus an EMA of close, bear power is low minus that
 * EMA, one pair per bar, and the EMA itself is an optional output. indicator gets the starting EMA
 * from ema_warm_up, then advance runs over the bars from index p on. The state keeps the two
 * multipliers and the last EMA, so batch_indicator continues the same recursion from where the
 * previous call ended.
 */
#include "indicators/elderray/elderray.hpp"

namespace kelvox::indicators::elderray {

namespace {
template <bool Ema>
double run(const double* high, const double* low, const double* close, std::size_t count, double e, double a,
           double b, double* bull, double* bear, double* ema_out) {
    for (std::size_t i = 0; i < count; ++i) {
        // The EMA is updated first, so each bar's powers are measured against an EMA that already
        // includes that bar's close.
        e = kernels::smoothing::ema_step(e, a, b, close[i]);
        bull[i] = high[i] - e;
        bear[i] = low[i] - e;
        if constexpr (Ema) ema_out[i] = e;
    }
    return e;
}
}  // namespace

// A leaf function: the EMA stays in a register through the loop.
[[gnu::noinline]] double advance(const double* high, const double* low, const double* close, std::size_t count,
                                 double e, double a, double b, double* bull, double* bear, double* ema_out) {
    // A null ema target selects the copy that never stores the EMA.
    if (ema_out) return run<true>(high, low, close, count, e, a, b, bull, bear, ema_out);
    return run<false>(high, low, close, count, e, a, b, bull, bear, nullptr);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // Input errors return before `ema` changes.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    // bull and bear get k values each; ema gets k values only when selected.
    common::Outputs out = common::allocate_outputs({k, k}, sel, {k});
    // The returned EMA replaces the stored one, so the next batch resumes from it.
    ema = advance(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, ema, multipliers[0], multipliers[1],
                  out[0].data(), out[1].data(), out[2].empty() ? nullptr : out[2].data());
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    // The multipliers are derived from the period alone, and the state stores them for later
    // batches.
    const auto [alpha, beta] = kernels::smoothing::ema_multipliers(p);
    const double warm = kernels::smoothing::ema_warm_up(inputs[2], p, alpha, beta);
    // Worked sizes for 20 bars with p = 13: 7 outputs, the first belonging to bar 13.
    const std::size_t count = inputs[0].size() - p;
    common::Outputs out = common::allocate_outputs({count, count}, sel, {count});
    const double e = advance(inputs[0].data() + p, inputs[1].data() + p, inputs[2].data() + p, count, warm, alpha,
                             beta, out[0].data(), out[1].data(), out[2].empty() ? nullptr : out[2].data());
    return std::pair{std::move(out), IndicatorState{{alpha, beta}, e}};
}

}  // namespace kelvox::indicators::elderray
