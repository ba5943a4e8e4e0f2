/*
 * Computes VWMA from two running window sums. seed sums the first period bars, and advance slides
 * the window one bar per output, adding the entering value and removing the leaving one. indicator
 * chains the two and stores the last period closes and volumes. batch_indicator resumes advance
 * with those stored windows placed ahead of the new bars, so both windows must hold exactly period
 * values.
 */
#include "indicators/vwma/vwma.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::vwma {

State seed(const double* close, const double* volume, std::size_t period) {
    State s;
    for (std::size_t j = 0; j < period; ++j) {
        const double cv = close[j] * volume[j];
        s.sum = s.sum + cv;
        s.vol_sum = s.vol_sum + volume[j];
    }
    return s;
}

// A leaf function whose sums are locals, kept in registers through the loop.
[[gnu::noinline]] State advance(State st, const double* c, const double* v, std::size_t count, std::size_t period,
                                double* out) {
    double sum = st.sum, vol_sum = st.vol_sum;
    for (std::size_t i = 0; i < count; ++i) {
        // The volume difference is formed first and then added, in the same order as the lane
        // kernel's read, so both paths round alike.
        vol_sum = vol_sum + (v[period + i] - v[i]);
        const double entering = c[period + i] * v[period + i];
        const double leaving = c[i] * v[i];
        sum = sum + (entering - leaving);
        // ratio gives 0.0 on a zero volume sum. Example: period 2, volumes 1, 0, then 0 entering
        // with 1 leaving takes vol_sum from 1 to 0, so out is 0.
        out[i] = ratio(sum, vol_sum);
    }
    return State{sum, vol_sum};
}

IndicatorState IndicatorState::create(std::span<const double> close, std::span<const double> volume,
                                      std::uint64_t period, const State& state) {
    // Without this guard, the assign calls below would start before the span's beginning.
    ensure(period <= close.size() && period <= volume.size(), "vwma: series shorter than the period");
    IndicatorState s;
    s.close.assign(close.end() - static_cast<std::ptrdiff_t>(period), close.end());
    s.volume.assign(volume.end() - static_cast<std::ptrdiff_t>(period), volume.end());
    s.state = state;
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto r = json::state_check::check_length(close.size(), "close", period)) return r;
    return json::state_check::check_length(volume.size(), "volume", period);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    const common::Slice c = inputs[0], v = inputs[1];
    if (c.empty()) return IndicatorError::NotEnoughData;
    if (v.size() != c.size()) return IndicatorError::InvalidInputs;
    // A restored window that disagrees with period is rejected here, because p below, the window
    // length, is the offset advance reads by.
    if (validate()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = c.size();
    const std::size_t p = close.size();
    common::Outputs out = common::allocate_outputs({k});
    // cj and vj must hold the p stored values followed by the k new ones, the layout advance
    // reads. The sums advance returns become the new state.
    state = close.slide(c, [&](const double* cj) {
        return volume.slide(v, [&](const double* vj) { return advance(state, cj, vj, k, p, out[0].data()); });
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice c = inputs[0], v = inputs[1];
    // Options asks for at least period + 1 bars, so count is at least 1. Example: 21 bars with
    // period 20 give 1 output.
    const std::size_t count = c.size() - p;
    common::Outputs out = common::allocate_outputs({count});
    const State st = advance(seed(c.data(), v.data(), p), c.data(), v.data(), count, p, out[0].data());
    // The final period closes and volumes are copied so that a later batch_indicator can slide
    // from them.
    return std::pair{std::move(out), IndicatorState::create(c, v, p, st)};
}

}  // namespace kelvox::indicators::vwma
