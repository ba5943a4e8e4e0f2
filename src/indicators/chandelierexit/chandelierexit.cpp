/*
 * Computes the chandelier exit stops over high, low and close. `State::create` seeds the window
 * minimum of the lows, the window maximum of the highs and the mean true range over the first p
 * bars. `cycle` then steps all three bar by bar and writes long = max - atr * step and short = min
 * + atr * step. `series` runs this over a whole series and keeps the last p highs and lows with
 * the state. `batch_indicator` slides those stored windows over new bars and runs the same loop,
 * so a continuation needs the state from a prior `series` run.
 */
#include "indicators/chandelierexit/chandelierexit.hpp"

#include <cmath>
#include <string>

#include "core/internal_error.hpp"
#include "kernels/true_range.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::chandelierexit {

namespace we = kernels::window_extremum;

namespace {

// An empty vector (an unselected optional output) becomes a null target, which `cycle` skips.
// `offset` shifts the first write past the values the seed already wrote.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }

// Only `lng` and `shrt` are always set; the other four may be null.
struct Targets {
    double* lng = nullptr;
    double* shrt = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
    double* min = nullptr;
    double* max = nullptr;
};

// Bars j = first .. first + count - 1 of `high` and `low` (each window, bars
// j - p + 1 .. j, inside them), closes close[0 ..]; bar first + i writes
// index i. Window searches at width K once an extreme has left the window.
template <int K, class Range, class Ways>
[[gnu::noinline]] State cycle(const double* high, const double* low, const double* close, std::size_t first,
                              std::size_t count, std::uint64_t p, State st, double step, double m, double h,
                              Targets out, Ways ways) {
    // The running values live in locals for the loop and are written back once at the end; the
    // returned State is what the next call continues from.
    double mn = st.min_state.min, mx = st.max_state.max, a = st.atr_state.atr, pc = st.atr_state.prev_close;
    std::uint64_t tmin = st.min_state.trail, tmax = st.max_state.trail;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = first + i;
        // Bar j's window starts at j + 1 - p, so `first` must be at least p - 1; both callers pass
        // first = p.
        we::step_range<K>(high + (j + 1 - p), low + (j + 1 - p), p, p, mn, tmin, mx, tmax, ways);
        // The true range reads the previous close before `pc` moves on to this bar's close.
        const double tr = Range{}(high[j], low[j], pc);
        a = atr::wilder_step(a, m, h, tr);
        // `close` is indexed by i, not j: callers pass it already offset so that close[i] is bar
        // first + i.
        pc = close[i];
        // fma gives mx - a * step with one rounding; for example mx = 110, a = 2, step = 3 gives a
        // long stop of 104 and, with mn = 95, a short stop of 101.
        out.lng[i] = std::fma(-a, step, mx);
        out.shrt[i] = std::fma(a, step, mn);
        if (out.atr) out.atr[i] = a;
        if (out.tr) out.tr[i] = tr;
        if (out.min) out.min[i] = mn;
        if (out.max) out.max[i] = mx;
    }
    st.min_state.min = mn;
    st.min_state.trail = tmin;
    st.max_state.max = mx;
    st.max_state.trail = tmax;
    st.atr_state = atr::State{a, pc};
    return st;
}

// The lanes' true range: max(high, pc) - min(low, pc), NaN-ignoring.
struct LaneRange {
    double operator()(double high, double low, double pc) const {
        return kernels::true_range::by_extremes(high, low, pc);
    }
};

// `mul.first` is the step and `mul.second` Wilder's pair (m, 1 - m). With no bars the state comes
// back untouched and no window is read. Any width other than 1 or 4 runs the width-8 search.
template <class Range = atr::SingleRange, class Ways = we::FreshRange>
State run(int width, const double* high, const double* low, const double* close, std::size_t first,
          std::size_t count, std::uint64_t p, const State& st, const Multipliers& mul, const Targets& out,
          const Ways& ways = {}) {
    const double step = mul.first, m = mul.second[0], h = mul.second[1];
    if (count == 0) return st;
    switch (width) {
        case 1: return cycle<1, Range>(high, low, close, first, count, p, st, step, m, h, out, ways);
        case 4: return cycle<4, Range>(high, low, close, first, count, p, st, step, m, h, out, ways);
        default: return cycle<8, Range>(high, low, close, first, count, p, st, step, m, h, out, ways);
    }
}

// Search widths: a whole series, and a continuation.
int series_width(std::uint64_t p) { return p <= 10 ? 1 : (p <= 25 ? 4 : 8); }
// The thresholds differ from `series_width`: p = 8, for example, searches at width 1 over a series
// and at width 4 in a continuation.
int continuation_width(std::uint64_t p) { return p <= 4 ? 1 : (p <= 24 ? 4 : 8); }

}  // namespace

// The minimum is seeded from the lows and the maximum from the highs; each seed writes only where
// its span is non-empty.
State State::create(common::Slice high, common::Slice low, common::Slice close, std::uint64_t p,
                    std::span<double> tr_out, std::span<double> min_out, std::span<double> max_out) {
    ensure(p >= 1 && high.size() >= p && low.size() >= p && close.size() >= p, "chandelierexit: seed without its bars");
    State s;
    s.min_state = min::State::init_state(low, p, p - 1, min_out);
    s.max_state = max::State::init_state(high, p, p - 1, max_out);
    s.atr_state = atr::State::init_state(high, low, close, p, tr_out, false);
    return s;
}

json::state_check::Verdict IndicatorState::check_windows() const {
    const std::uint64_t p = periods.first;
    // p >= 1 is tested first so that p - 1 on the next line cannot wrap to the largest uint64.
    if (auto r = json::state_check::check_at_least(p, "periods", 1)) return r;
    if (auto r = json::state_check::check_equal(periods.second, "periods[1]", p - 1)) return r;
    if (auto r = json::state_check::check_length(high.size(), "high", p)) return r;
    if (auto r = json::state_check::check_length(low.size(), "low", p)) return r;
    if (auto r = json::state_check::check_below(state.min_state.trail, "trail", p)) return r;
    return json::state_check::check_below(state.max_state.trail, "trail", p);
}

// The Wilder pair must equal what `series` stores for this p, so a restored state cannot carry a
// different smoothing.
json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = check_windows()) return r;
    if (auto r = json::state_check::check_number_above(multipliers.first, "multipliers[0]", 0.0)) return r;
    return json::state_check::check_pair(multipliers.second, "multipliers[1]", atr::multipliers_for(periods.first));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t f = inputs[0].size();
    // Both early returns come before anything is written, so the state stays as it was.
    if (f == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != f || inputs[2].size() != f) return IndicatorError::InvalidInputs;
    // Restored states are checked on restore; this guards the windows all the same.
    if (check_windows()) return IndicatorError::InvalidIndicatorState;
    const std::uint64_t p = periods.first;
    common::Outputs outputs = common::allocate_outputs({f, f}, sel, {f, f, f, f});
    // No offsets here: new bar i writes index i of every output.
    const Targets t{outputs[0].data(),        outputs[1].data(),        data_or_null(outputs[2]),
                    data_or_null(outputs[3]), data_or_null(outputs[4]), data_or_null(outputs[5])};
    // The stored windows, then the new bars, each as one run.
    candidates.continue_with(high.values(), low.values(), p, [&](const auto& ways) {
        // Each `slide` hands its callback the stored p values followed by the f new ones. Bar p +
        // i's window is then h[i + 1 .. p + i], the last p - 1 stored values and the new ones up
        // to i. Close needs no stored window, since `atr_state` already holds the previous close.
        state = high.slide(inputs[0], [&](const double* h) {
            return low.slide(inputs[1], [&](const double* l) {
                return run(continuation_width(p), h, l, inputs[2].data(), p, f, p, state, multipliers, t, ways);
            });
        });
    });
    return outputs;
}

namespace {
template <class Range>
std::pair<common::Outputs, IndicatorState> series(const common::Inputs<3>& inputs, const Options::Params& o,
                                                  common::OptionalOutputs sel) {
    const std::uint64_t p = o.period;
    const double step = o.value;
    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    const std::size_t n = high.size();
    // At least p + 1 bars, so at least one stop value.
    ensure(p >= 1 && p < n && low.size() == n && close.size() == n, "chandelierexit: series shorter than the period");
    // With p = 3 and n = 10: long, short and atr hold 7 values each, tr holds 9 (bars 1 .. 9) and
    // min and max hold 8 each (bars 2 .. 9).
    common::Outputs outputs =
        common::allocate_outputs({n - p, n - p}, sel, {n - p, n - 1, n - p + 1, n - p + 1});
    common::Vec &atr_out = outputs[2], &tr = outputs[3], &mn = outputs[4], &mx = outputs[5];

    IndicatorState s;
    s.periods = {p, p - 1};
    s.multipliers = {step, atr::multipliers_for(p)};
    // The seed writes tr[0 .. p - 2] (bars 1 .. p - 1) and min[0], max[0] (the window ending at
    // bar p - 1).
    s.state = State::create(high, low, close, p, std::span<double>(tr.data(), tr.size()),
                            std::span<double>(mn.data(), mn.size()), std::span<double>(mx.data(), mx.size()));
    // The run offsets continue after the seed: tr at p - 1, so bar b's true range lands at index b
    // - 1, and min and max at 1.
    s.state = run<Range>(series_width(p), high.data(), low.data(), close.data() + p, p, n - p, p, s.state, s.multipliers,
                  Targets{outputs[0].data(), outputs[1].data(), data_or_null(atr_out), data_or_null(tr, p - 1),
                          data_or_null(mn, 1), data_or_null(mx, 1)});
    // Only the last p highs and lows are kept; the step needs no earlier bars.
    s.high = std::vector<double>(high.end() - p, high.end());
    s.low = std::vector<double>(low.end() - p, low.end());
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel, bool lane_range) {
    return lane_range ? series<LaneRange>(inputs, o, sel) : series<atr::SingleRange>(inputs, o, sel);
}

// `check_then` returns the option and length errors before `compute` is called, which itself only
// ensures its preconditions.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p, sel); });
}

}  // namespace kelvox::indicators::chandelierexit
