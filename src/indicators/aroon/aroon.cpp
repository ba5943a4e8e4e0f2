#include "indicators/aroon/aroon.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::aroon {

namespace {

namespace we = kernels::window_extremum;

// A leaf per search width and choice of outputs, the extremes and ages in
// registers.
template <int K, bool Osc, bool Down, bool Up, class Ways>
[[gnu::noinline]] void steps_of(const double* high, const double* low, std::size_t steps, std::uint64_t p, double m,
                                State& st, Sinks out, Ways ways) {
    double lo = st.min_state.min, hi = st.max_state.max;
    std::uint64_t lo_age = st.min_state.trail, hi_age = st.max_state.trail;
    for (std::size_t j = 0; j < steps; ++j) {
        // The bar's window is p + 1 bars, the bar last; an extreme of age p
        // is searched for again. Selects, not a branch: a new bar takes over
        // too often, and too unpredictably, for a branch to pay.
        we::step_range<K, we::Take::Select>(high + j, low + j, p + 1, p, lo, lo_age, hi, hi_age, ways);
        // The whole-number differences, converted, times the multiplier.
        const double down = m * static_cast<double>(p - lo_age);
        const double up = m * static_cast<double>(p - hi_age);
        if constexpr (Osc) out.osc[j] = up - down;
        if constexpr (Down) out.down[j] = down;
        if constexpr (Up) out.up[j] = up;
    }
    st.min_state.min = lo;
    st.min_state.trail = lo_age;
    st.max_state.max = hi;
    st.max_state.trail = hi_age;
}

template <int K, class Ways>
void run_width(const double* high, const double* low, std::size_t steps, std::uint64_t p, double m, State& st,
               const Sinks& out, const Ways& ways) {
    if (!out.osc) {
        ensure(out.down && out.up, "aroon: both lines are written");
        steps_of<K, false, true, true>(high, low, steps, p, m, st, out, ways);
    } else if (out.down && out.up) {
        steps_of<K, true, true, true>(high, low, steps, p, m, st, out, ways);
    } else if (out.down) {
        steps_of<K, true, true, false>(high, low, steps, p, m, st, out, ways);
    } else if (out.up) {
        steps_of<K, true, false, true>(high, low, steps, p, m, st, out, ways);
    } else {
        steps_of<K, true, false, false>(high, low, steps, p, m, st, out, ways);
    }
}

template <class Ways>
void run_by(const double* high, const double* low, std::size_t steps, std::uint64_t period, double multiplier,
            State& st, const Sinks& out, const Ways& ways) {
    ensure(period >= 1 && st.min_state.trail <= period && st.max_state.trail <= period,
           "aroon: ages beyond the window");
    if (steps == 0) return;
    switch (we::width_for(period)) {
        case 1: run_width<1>(high, low, steps, period, multiplier, st, out, ways); break;
        case 4: run_width<4>(high, low, steps, period, multiplier, st, out, ways); break;
        default: run_width<8>(high, low, steps, period, multiplier, st, out, ways); break;
    }
}

double* data_or_null(common::Vec& v) { return v.empty() ? nullptr : v.data(); }

// The outputs of `Osc`'s module, n values each (the unselected optional
// ones empty), and where a run writes them.
template <bool Osc>
common::Outputs outputs_for(std::size_t n, common::OptionalOutputs sel, Sinks& s) {
    if constexpr (Osc) {
        common::Outputs o = common::allocate_outputs({n}, sel, {n, n});
        s = Sinks{o[0].data(), data_or_null(o[1]), data_or_null(o[2])};
        return o;
    } else {
        common::Outputs o = common::allocate_outputs({n, n});
        s = Sinks{nullptr, o[0].data(), o[1].data()};
        return o;
    }
}

}  // namespace

void run(const double* high, const double* low, std::size_t steps, std::uint64_t period, double multiplier, State& st,
         const Sinks& out) {
    run_by(high, low, steps, period, multiplier, st, out, we::FreshRange{});
}

template <bool Osc>
TrackState<Osc> TrackState<Osc>::create(std::span<const double> high, std::span<const double> low, const State& st,
                                        std::uint64_t period, double multiplier) {
    ensure(period <= high.size() && period <= low.size(), "aroon: series shorter than the kept window");
    TrackState s;
    s.high.assign(high.end() - static_cast<std::ptrdiff_t>(period), high.end());
    s.low.assign(low.end() - static_cast<std::ptrdiff_t>(period), low.end());
    s.state = st;
    s.period = period;
    s.multiplier = multiplier;
    return s;
}

template <bool Osc>
json::state_check::Verdict TrackState<Osc>::check_windows() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(high.size(), "high", period)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", period)) return v;
    // An age of `period` is the window's oldest bar (every bar of a rising
    // series has its lowest low there): only older ones are refused.
    if (auto v = json::state_check::check_at_most(state.min_state.trail, "trail", period)) return v;
    return json::state_check::check_at_most(state.max_state.trail, "trail", period);
}

template <bool Osc>
json::state_check::Verdict TrackState<Osc>::validate() const {
    if (auto v = check_windows()) return v;
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
}

template <bool Osc>
Result<common::Outputs> TrackState<Osc>::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel) {
    const common::Slice h = inputs[0], l = inputs[1];
    if (h.empty()) return IndicatorError::NotEnoughData;
    if (l.size() != h.size()) return IndicatorError::InvalidInputs;
    if (check_windows()) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = h.size();
    Sinks sinks;
    common::Outputs outputs = outputs_for<Osc>(m, sel, sinks);
    State st = state;
    // The bars' windows are period + 1 bars: the kept ones and the new bar.
    candidates.continue_with(high.values(), low.values(), period + 1, [&](const auto& ways) {
        high.slide(h, [&](const double* hj) {
            low.slide(l, [&](const double* lj) { run_by(hj, lj, m, period, multiplier, st, sinks, ways); });
        });
    });
    state = st;
    return outputs;
}

template <bool Osc>
std::pair<common::Outputs, TrackState<Osc>> compute(const common::Inputs<2>& inputs, std::uint64_t period,
                                                    common::OptionalOutputs sel) {
    const common::Slice h = inputs[0], l = inputs[1];
    ensure(period >= 1 && h.size() > period && l.size() == h.size(), "aroon: series shorter than the period");
    const std::size_t n = h.size() - period;
    const double multiplier = multiplier_for(period);
    Sinks sinks;
    common::Outputs outputs = outputs_for<Osc>(n, sel, sinks);
    // AROON searches the first window whole at its first bar; the oscillator
    // warms up over the bars before it. Both see the extremes of bars 0 to
    // period at the first output.
    State st = Osc ? State::first(h, l, period) : State::seed(h[0], l[0], period);
    run(h.data(), l.data(), n, period, multiplier, st, sinks);
    return {std::move(outputs), TrackState<Osc>::create(h, l, st, period, multiplier)};
}

template struct TrackState<false>;
template struct TrackState<true>;
template std::pair<common::Outputs, TrackState<false>> compute<false>(const common::Inputs<2>&, std::uint64_t,
                                                                      common::OptionalOutputs);
template std::pair<common::Outputs, TrackState<true>> compute<true>(const common::Inputs<2>&, std::uint64_t,
                                                                    common::OptionalOutputs);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute<false>(inputs, checked->period, {});
}

}  // namespace kelvox::indicators::aroon
