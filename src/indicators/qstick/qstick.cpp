/*
 * Computes QSTICK, the mean of the candle body close - open over a sliding window, kept as a
 * running sum times 1 / period. `indicator` checks the option and lengths, then `compute` seeds
 * the sum from the first `period` bodies, lets `advance` slide it over the rest, and stores the
 * last `period` opens and closes with the sum and multiplier. `batch_indicator` continues from
 * that state: it validates it, then gives `advance` the stored windows as history ahead of the new
 * bars. The sum is never rebuilt from the windows, so state and windows must move together.
 */
#include "indicators/qstick/qstick.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::qstick {

// A leaf function: the running sum stays in a register through the loop.
[[gnu::noinline]] double advance(const double* o, const double* c, std::size_t count, std::size_t period, double sum,
                                 double multiplier, double* out) {
    // Output i drops the body of bar i and adds the body of bar period + i. With period 2 and
    // bodies 1, 3, -1, the seed sum is 4, then 4 + (-1 - 1) = 2, and 0.5 * 2 = 1 is the mean of 3
    // and -1.
    for (std::size_t i = 0; i < count; ++i) {
        const double entering = c[period + i] - o[period + i];
        const double leaving = c[i] - o[i];
        sum = sum + (entering - leaving);
        out[i] = multiplier * sum;
    }
    // The caller stores this as the state's sum, so the next continuation starts where this one
    // ended.
    return sum;
}

IndicatorState IndicatorState::create(std::span<const double> open, std::span<const double> close,
                                      std::uint64_t period, double sum, double multiplier) {
    // A period longer than either series would make the tail copies below start before the data,
    // so this check runs first.
    ensure(period <= open.size() && period <= close.size(), "qstick: series shorter than the period");
    IndicatorState s;
    // Only the tail is kept: with 20 bars and period 14, bars 6 to 19 become the open window.
    s.open.assign(open.end() - static_cast<std::ptrdiff_t>(period), open.end());
    s.close.assign(close.end() - static_cast<std::ptrdiff_t>(period), close.end());
    s.period = period;
    s.sum = sum;
    s.multiplier = multiplier;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    // A zero period is rejected before the length checks, so a zero-length window never passes as
    // matching.
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto r = json::state_check::check_length(open.size(), "open", period)) return r;
    if (auto r = json::state_check::check_length(close.size(), "close", period)) return r;
    // The multiplier must be exactly the one `multiplier_for` gives, so a restored state cannot
    // carry some other factor.
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    const common::Slice o = inputs[0], c = inputs[1];
    // Each early return comes before `sum` or the windows are touched, so a rejected call leaves
    // the state as it was.
    if (o.empty()) return IndicatorError::NotEnoughData;
    if (c.size() != o.size()) return IndicatorError::InvalidInputs;
    if (validate()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = o.size();
    // `validate` has already made the window length equal `period`, so p is the history length
    // `advance` expects.
    const std::size_t p = open.size();
    common::Outputs out = common::allocate_outputs({k});
    // `advance` needs p history values followed by the k new ones in one run. The nested callbacks
    // give it both series that way, and the sum it returns is stored back.
    sum = open.slide(o, [&](const double* oj) {
        return close.slide(c, [&](const double* cj) { return advance(oj, cj, k, p, sum, multiplier, out[0].data()); });
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t p) {
    const common::Slice o = inputs[0], c = inputs[1];
    // A strictly longer series is required, so count below is at least 1.
    ensure(p >= 1 && o.size() > p && c.size() == o.size(), "qstick: length check let a short series through");
    double sum = 0.0;
    // Seeds the sum from bars 0 .. p-1; with p = 14 that is the first 14 bodies.
    for (std::size_t i = 0; i < p; ++i) sum += c[i] - o[i];
    const double multiplier = multiplier_for(p);
    // The first output belongs to bar p: 20 bars with period 14 give 6 outputs.
    const std::size_t count = o.size() - p;
    common::Outputs out = common::allocate_outputs({count});
    sum = advance(o.data(), c.data(), count, p, sum, multiplier, out[0].data());
    // The state is built from the same slices after `advance`, with the sum that `advance`
    // returned.
    return {std::move(out), IndicatorState::create(o, c, p, sum, multiplier)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // The period's range is tested before the series lengths, so a bad period is reported even for
    // a short series.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked->period);
}

}  // namespace kelvox::indicators::qstick
