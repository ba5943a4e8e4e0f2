/*
 * Computes the stochastic RSI of one series and continues it from saved state. compute seeds the
 * RSI and fills the window through State::init_state, then runs the steady steps from input 2p.
 * batch_indicator runs the same steps on new inputs against the saved ring, extremes and RSI
 * averages. Each step feeds one RSI value into the range run, whose width K of 1, 4 or 8 follows
 * the period, and places that value between the window's extremes.
 */
#include "indicators/stochrsi/stochrsi.hpp"

#include "core/internal_error.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::stochrsi {

namespace we = kernels::window_extremum;

namespace {

using Range = we::RangeRun<Buffer>;

// Ties the state's ring and both extremum records to a range run for this period; each loop below
// builds one and closes it when done.
inline Range range_of(State& s, std::uint64_t p) { return Range(s.buffer, s.min_state, s.max_state, p); }

// The stochastic value of r within the tracked range.
inline double place(const Range& w, double r) {
    const double range = w.high.max - w.low.min;
    // A flat window gives 0 instead of dividing by a near-zero range. Example: lowest 30, highest
    // 70 and r = 60 give (30 * 100) / 40 = 75. A NaN range fails the test and gives NaN.
    return range < epsilon ? 0.0 : ((r - w.low.min) * 100.0) / range;
}

// The steady steps over x[0 .. n): out[i] and, unless null, rsi_out[i]. A
// leaf, so the RSI averages and the window's positions and extremes stay in
// registers.
template <int K, class Ways>
[[gnu::noinline]] void cycle(const double* x, std::size_t n, std::uint64_t p, double h, double l, State& s,
                             double* out, double* rsi_out, Ways ways) {
    // The RSI averages are worked on as locals and stored back into s only after the loop and
    // w.close().
    double up = s.rsi_state.up_sum, down = s.rsi_state.down_sum, prev = s.rsi_state.prev_real;
    Range w = range_of(s, p);
    for (std::size_t i = 0; i < n; ++i) {
        const double r = rsi::step(up, down, prev, x[i], h, l);
        w.take<K>(r, ways);
        out[i] = place(w, r);
        if (rsi_out != nullptr) rsi_out[i] = r;
    }
    w.close();
    s.rsi_state = rsi::State{up, down, prev};
}

template <class Ways = we::FreshRange>
void cycle_width(const double* x, std::size_t n, std::uint64_t p, const std::array<double, 2>& m, State& s,
                 double* out, double* rsi_out, const Ways& ways = {}) {
    switch (we::width_for(p)) {
        case 1: cycle<1>(x, n, p, m[0], m[1], s, out, rsi_out, ways); break;
        case 4: cycle<4>(x, n, p, m[0], m[1], s, out, rsi_out, ways); break;
        default: cycle<8>(x, n, p, m[0], m[1], s, out, rsi_out, ways); break;
    }
}

template <int K>
void warm(common::Slice x, std::uint64_t p, State& s, std::span<double> rsi_out) {
    const auto [h, l] = rsi::multipliers_for(p);
    double up = s.rsi_state.up_sum, down = s.rsi_state.down_sum, prev = s.rsi_state.prev_real;
    // With compute's rsi_out of n - p - 1 slots, first is p + 1, so the seed's own RSI at position
    // p gets no slot.
    const std::size_t first = x.size() - rsi_out.size();  // input of rsi_out[0]
    Range w = range_of(s, p);
    // Runs p - 1 steps over positions p + 1 .. 2p - 1, so the window holds p RSI values when the
    // steady steps begin. Example: p = 3 and n = 10 give first = 4, and inputs 4 and 5 fill
    // rsi_out[0] and rsi_out[1].
    for (std::uint64_t i = p + 1; i < 2 * p; ++i) {
        const double r = rsi::step(up, down, prev, x[i], h, l);
        w.take<K>(r);
        if (!rsi_out.empty() && i >= first) rsi_out[i - first] = r;
    }
    w.close();
    s.rsi_state = rsi::State{up, down, prev};
}

}  // namespace

State State::init_state(common::Slice x, std::uint64_t period, std::span<double> rsi_out) {
    ensure(period >= 1 && x.size() / 2 >= period && rsi_out.size() <= x.size(), "stochrsi: warm-up outside the series");
    State s;
    s.rsi_state = rsi::State::init_state(x, period);
    const double r = 100.0 * (s.rsi_state.up_sum / (s.rsi_state.up_sum + s.rsi_state.down_sum));
    s.buffer = Buffer::mirrored(period);
    s.buffer.push_mirrored(r);
    s.min_state.min = r;
    s.max_state.max = r;
    switch (we::width_for(period)) {
        case 1: warm<1>(x, period, s, rsi_out); break;
        case 4: warm<4>(x, period, s, rsi_out); break;
        default: warm<8>(x, period, s, rsi_out); break;
    }
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    // The period is tested first because the ring and age checks after it depend on it; the first
    // failing check is the verdict.
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = state.buffer.validate(period, ring_buffer::buffer::Storage::Mirrored)) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.min_state.trail, period, "min_state.trail")) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.max_state.trail, period, "max_state.trail")) return v;
    if (auto v = json::state_check::check_pair(multipliers, "multipliers", rsi::multipliers_for(period))) return v;
    return state.rsi_state.validate();
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // This check runs before any output is allocated, so an empty call leaves the state as it was.
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs out = common::allocate_outputs({x.size()}, sel, {x.size()});
    // The candidates are scratch memory that is not saved, so each call hands them the ring's
    // current window before the steps run.
    const std::span<const double> w = state.buffer.mirrored_window();
    candidates.continue_with(w, w, period, [&](const auto& ways) {
        cycle_width(x.data(), x.size(), period, multipliers, state, out[0].data(),
                    out[1].empty() ? nullptr : out[1].data(), ways);
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(common::Slice x, std::uint64_t p, common::OptionalOutputs sel) {
    const std::size_t n = x.size();
    ensure(p >= 1 && n / 2 >= p && n > 2 * p, "stochrsi: series too short for the period");
    common::Outputs out = common::allocate_outputs({n - 2 * p}, sel, {n - p - 1});
    IndicatorState st;
    st.period = p;
    st.multipliers = rsi::multipliers_for(p);
    st.state = State::init_state(x, p, out[1]);
    // The steady steps start at input 2p and write the RSI from slot p - 1, after the warm-up's p
    // - 1 values. Example: n = 10 and p = 3 give 4 stochastic values and 6 RSI values.
    cycle_width(x.data() + 2 * p, n - 2 * p, p, st.multipliers, st.state, out[0].data(),
                out[1].empty() ? nullptr : out[1].data() + (p - 1));
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    // A failed option or input check is returned as it is, before compute's internal checks could
    // fire.
    if (!checked) return checked.error();
    return compute(inputs[0], checked->period, sel);
}

}  // namespace kelvox::indicators::stochrsi
