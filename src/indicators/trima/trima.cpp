/*
 * Computes the triangular moving average. params_for turns a period into window offsets and one
 * multiplier, and init_state builds the three running sums over the first p - 1 inputs. advance
 * then picks a loop by period and writes one output per new input. indicator runs these over a
 * whole series. batch_indicator continues from the kept window of the last p - 1 inputs, which
 * advance reads ahead of the new ones.
 */
#include "indicators/trima/trima.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::trima {

// Period 5 gives h = 2 and c = 3, so both offsets are 3 and the multiplier is 1/9 (weights 1, 2,
// 3, 2, 1). Period 4 gives h = 2 and c = 2, so the lead offset is 3, the trail offset is 2 and the
// multiplier is 1/6 (weights 1, 2, 2, 1).
Params params_for(std::uint64_t period) {
    const std::uint64_t h = period / 2;
    const std::uint64_t c = period - h;
    Params p;
    p.lead_offset = h + 1;
    p.trail_offset = c;
    // The weights' sum as a whole number first, then one division.
    const std::uint64_t weights = math::sat_mul(c, h + 1);
    // Period 0 makes a product of 0, so this guard keeps the multiplier at 0 instead of dividing
    // by zero.
    p.multiplier = weights == 0 ? 0.0 : 1.0 / static_cast<double>(weights);
    p.period = period;
    return p;
}

State State::init_state(std::span<const double> values, std::uint64_t period) {
    State s;
    if (period <= 1 || values.empty()) return s;
    const std::uint64_t h = period / 2;
    const std::uint64_t c = period - h;
    const std::uint64_t r = h + 1;
    // Window positions run only to p - 2, because the newest input, at position p - 1, is added
    // inside advance. A shorter series gives partial sums.
    const std::uint64_t end = std::min<std::uint64_t>(period - 1, values.size());
    double w = 1.0;
    for (std::uint64_t k = 0; k < end; ++k) {
        const double x = values[k];
        if (k < c) s.trail_sum += x;
        if (k >= r) s.lead_sum += x;
        s.weight_sum += w * x;
        // w rises while the next position is still before c and falls from position r on. For
        // period 5 this gives weights 1, 2, 3, 2 over z_0 to z_3. For period 4 it gives 1, 2, 2,
        // where the even period makes a flat top.
        if (k + 1 < c) w += 1.0;
        if (k + 1 >= r) w -= 1.0;
    }
    return s;
}

namespace {

// Periods of 3 and more. All four updates read the sums from before the
// step; each window read stays inside v[0 .. p - 1 + count). A leaf function
// so the three sums stay in registers.
[[gnu::noinline]] State steady(const double* v, double* out, std::size_t count, std::size_t period,
                               std::size_t lead_offset, std::size_t trail_offset, double m, State s) {
    double ws = s.weight_sum;
    double ls = s.lead_sum;
    double ts = s.trail_sum;
    const double* xs = v + (period - 1);
    const double* as = v + trail_offset;
    const double* bs = v + lead_offset;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = xs[i];
        // The newest input has weight 1, so adding it to the stored weighted sum completes the
        // window.
        const double full = ws + x;  // the window's whole weighted sum
        out[i] = m * full;
        // When the window moves on, every trail value loses one unit of weight, which removes the
        // oldest value entirely. Every lead value, including x, gains one. For period 3 on inputs
        // 1, 2, 3, 4, ws goes 5 → 8 and the outputs are 8/4 = 2, then 12/4 = 3.
        ws = full + ((ls + x) - ts);
        // as[i], at old window position c, moves into the trail part, and v[i], the oldest value,
        // leaves it.
        ts = ts + (as[i] - v[i]);
        // x joins the lead part, and bs[i], at old position r, falls out of it. For an odd period
        // this is the same value that just joined the trail part.
        ls = (ls + x) - bs[i];
    }
    return State{ws, ls, ts};
}

// Period 2: the mean of the last two; the previous input is both the
// weighted and the trail sum of the next window, and the lead part is empty.
[[gnu::noinline]] State pairs(const double* v, double* out, std::size_t count, double m, State s) {
    // For period 2, init_state stores the single history input as both weight_sum and trail_sum,
    // and the multiplier is 1/2.
    double prev = s.weight_sum;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = v[1 + i];
        out[i] = m * (prev + x);
        prev = x;
    }
    // The sums are only replaced when a value was read, so an empty call returns the state
    // unchanged.
    if (count > 0) s.weight_sum = s.trail_sum = prev;
    return s;
}

// Period 1: each output is its input (times the multiplier, 1).
[[gnu::noinline]] void ones(const double* v, double* out, std::size_t count, double m) {
    for (std::size_t i = 0; i < count; ++i) out[i] = m * v[i];
}

}  // namespace

State advance(const double* v, double* out, std::size_t count, const Params& p, State s) {
    switch (p.period) {
        // Period 0 has no window to step.
        case 0: internal_error("trima: step with period 0");
        // Period 1 has a multiplier of 1 and keeps no sums, so the state passes through unchanged.
        case 1: ones(v, out, count, p.multiplier); return s;
        case 2: return pairs(v, out, count, p.multiplier, s);
        default: return steady(v, out, count, p.period, p.lead_offset, p.trail_offset, p.multiplier, s);
    }
}

IndicatorState IndicatorState::create(std::span<const double> values, State state, std::uint64_t period,
                                      double multiplier) {
    ensure(period >= 1 && period - 1 <= values.size(), "trima: series shorter than the window");
    IndicatorState s;
    // This keeps the last p - 1 values as the window that the next batch reads first. For period 1
    // the window is empty.
    s.real.assign(values.end() - static_cast<std::ptrdiff_t>(period - 1), values.end());
    s.state = state;
    s.multiplier = multiplier;
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period - 1)) return v;
    // The multiplier must match the one params_for forms from the period, so a stored state cannot
    // pair a period with another period's multiplier.
    return json::state_check::check_value(multiplier, "multiplier", params_for(period).multiplier);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (period == 0 || real.size() != period - 1) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = x.size();
    Params p = params_for(period);
    p.multiplier = multiplier;  // the stored one, never formed again
    common::Outputs outputs(1);
    outputs[0].resize(k);
    // advance reads c as the p - 1 kept inputs followed by the k new ones. The state is only
    // assigned once the step has returned.
    state = real.slide(x, [&](const double* c) { return advance(c, outputs[0].data(), k, p, state); });
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const Params& p = checked.value();
    const std::uint64_t period = p.period;
    const common::Slice x = inputs[0];

    // options::check has required at least p inputs, so count is at least 1. For example, 10
    // inputs at period 4 give 7 outputs.
    const std::size_t count = x.size() - period + 1;
    common::Outputs outputs(1);
    outputs[0].resize(count);
    // The series serves as its own history: init_state sums its first p - 1 inputs, and advance
    // reads the same pointer with those inputs ahead of the new ones.
    const State st = advance(x.data(), outputs[0].data(), count, p, State::init_state(x, period));
    return std::pair{std::move(outputs), IndicatorState::create(x, st, period, p.multiplier)};
}

}  // namespace kelvox::indicators::trima
