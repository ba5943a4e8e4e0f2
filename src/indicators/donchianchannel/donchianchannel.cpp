/*
 * Computes the Donchian channel lines from rolling minima of the lows and maxima of the highs.
 * compute seeds a Range state and tries plain_run, which slides the plain-value extremum kernels
 * over the whole series. When a series is not plain, compute falls back to the bar loop cycle.
 * Either way the last p - 1 bars are copied into the IndicatorState. batch_indicator continues
 * from those windows later: candidates, the two sliding windows and cycle_by nest so that the loop
 * sees the history followed by the new bars.
 */
#include "indicators/donchianchannel/donchianchannel.hpp"

#include <vector>

#include "core/internal_error.hpp"
#include "kernels/plain_extremum.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::donchianchannel {

namespace we = kernels::window_extremum;

namespace {

// The search width by period: one value at a time up to 14, blocks of 4 up
// to 50, blocks of 8 beyond.
constexpr int width(std::uint64_t p) { return p <= 14 ? 1 : (p <= 50 ? 4 : 8); }

// K is the search width handed to step_range. The extremes and trails are read from st once before
// the loop and written back once after it, so st still holds the start state until run returns.
template <int K, class Ways>
[[gnu::noinline]] void run(const double* high, const double* low, std::size_t steps, std::uint64_t p, State& st,
                           double* lower, double* middle, double* upper, Ways ways) {
    double mn = st.min_state.min, mx = st.max_state.max;
    std::uint64_t tmn = st.min_state.trail, tmx = st.max_state.trail;
    for (std::size_t j = 0; j < steps; ++j) {
        we::step_range<K>(high + j, low + j, p, p, mn, tmn, mx, tmx, ways);
        lower[j] = mn;
        // The midpoint uses the min and max just written: a window whose lowest low is 2 and
        // highest high is 6 gives 4.
        middle[j] = (mn + mx) * 0.5;
        upper[j] = mx;
    }
    st.min_state.min = mn;
    st.min_state.trail = tmn;
    st.max_state.max = mx;
    st.max_state.trail = tmx;
}

// A whole run of plain series (no NaN, no zero: see plain_extremum) by the
// rolling-extremum kernels straight into the lower and upper lines, then the
// midpoints: the same values and final state as the bar loop (whose ties go
// to the newest value, which for plain values is the extreme's newest
// occurrence). False, with outputs partly written, where a series is not
// plain.
bool plain_run(common::Slice high, common::Slice low, std::uint64_t p, common::Outputs& out, State& st) {
    // n counts the full windows: 10 bars with p 3 give 8 values per line, the first for bar 2.
    const std::size_t n = high.size() - p + 1;
    // One scratch buffer sized by p serves both passes: the min over the lows into out[0], then
    // the max over the highs into out[2].
    std::vector<double> scratch(we::plain::scratch_size(p));
    // On either failure st has not been assigned yet, so the caller's seed is still intact for the
    // fallback loop.
    if (!we::plain::sliding<we::Side::Min>(low.data(), n, p, out[0].data(), scratch)) return false;
    if (!we::plain::sliding<we::Side::Max>(high.data(), n, p, out[2].data(), scratch)) return false;
    const double* lo = out[0].data();
    const double* up = out[2].data();
    double* mid = out[1].data();
    for (std::size_t j = 0; j < n; ++j) mid[j] = (lo[j] + up[j]) * 0.5;
    // The final state is rebuilt from the last p highs and lows rather than carried out of the
    // kernels.
    st = State::first(high.last(static_cast<std::size_t>(p)), low.last(static_cast<std::size_t>(p)), p);
    return true;
}

template <class Ways>
void cycle_by(const double* high, const double* low, std::size_t steps, std::uint64_t period, State& st, double* lower,
              double* middle, double* upper, const Ways& ways) {
    // width maps 0 to the narrowest search like any small period, so a zero period is rejected
    // here instead.
    ensure(period >= 1, "donchianchannel: period below 1");
    // Width is 1 for periods 1 to 14, 4 for 15 to 50 and 8 beyond; a period of 20 runs run<4>.
    switch (width(period)) {
        case 1: run<1>(high, low, steps, period, st, lower, middle, upper, ways); break;
        case 4: run<4>(high, low, steps, period, st, lower, middle, upper, ways); break;
        default: run<8>(high, low, steps, period, st, lower, middle, upper, ways); break;
    }
}

}  // namespace

void cycle(const double* high, const double* low, std::size_t steps, std::uint64_t period, State& st, double* lower,
           double* middle, double* upper) {
    // The public loop searches with FreshRange, while batch_indicator passes the ways that
    // candidates prepares from the saved windows.
    cycle_by(high, low, steps, period, st, lower, middle, upper, we::FreshRange{});
}

IndicatorState IndicatorState::create(const State& st, common::Slice high, common::Slice low, std::uint64_t period) {
    // q is the history the next batch needs: each new bar's window ends at that bar, so only p - 1
    // earlier bars are kept, and none with p 1.
    const std::uint64_t q = period - 1;
    ensure(period >= 1 && q <= high.size() && q <= low.size(), "donchianchannel: series shorter than the window");
    IndicatorState s;
    s.high.assign(high.end() - static_cast<std::ptrdiff_t>(q), high.end());
    s.low.assign(low.end() - static_cast<std::ptrdiff_t>(q), low.end());
    s.state = st;
    s.periods = {period, q};
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    const std::uint64_t p = periods.first;
    // Tested first, because p - 1 below would wrap around for p 0.
    if (p == 0) return json::state_check::period_below_one(p);
    if (auto v = json::state_check::check_equal(periods.second, "periods[1]", p - 1)) return v;
    if (auto v = json::state_check::check_length(high.size(), "high", p - 1)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", p - 1)) return v;
    // The trails are checked against p only once the periods and window lengths agree.
    return state.check_trails(p);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    const std::size_t m = inputs[0].size();
    // All checks run before anything is allocated or slid, so an error leaves the state unchanged.
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m) return IndicatorError::InvalidInputs;
    if (validate()) return IndicatorError::InvalidIndicatorState;
    common::Outputs out = common::allocate_outputs({m, m, m});
    const std::uint64_t p = periods.first;
    // The nesting orders the work. candidates is prepared from the saved windows. Then each window
    // presents its p - 1 saved values followed by the new bars as one array. cycle_by runs m steps
    // over that array.
    candidates.continue_with(high.values(), low.values(), p, [&](const auto& ways) {
        high.slide(inputs[0], [&](const double* h) {
            low.slide(inputs[1], [&](const double* l) {
                cycle_by(h, l, m, p, state, out[0].data(), out[1].data(), out[2].data(), ways);
            });
        });
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t p) {
    const common::Slice high = inputs[0], low = inputs[1];
    // compute is reached with checked inputs, so a violation here is an internal error.
    ensure(p >= 1 && p <= high.size() && low.size() == high.size(), "donchianchannel: series shorter than the period");
    const std::size_t n = high.size() - p + 1;
    common::Outputs out = common::allocate_outputs({n, n, n});
    // Both extremes start at the first bar with trails p - 1, so the first step searches its whole
    // window.
    State st = State::seed(high[0], low[0], p - 1);
    // A non-plain series falls back to the bar loop over all n windows, overwriting the partly
    // written outputs.
    if (!plain_run(high, low, p, out, st))
        cycle(high.data(), low.data(), n, p, st, out[0].data(), out[1].data(), out[2].data());
    return std::pair{std::move(out), IndicatorState::create(st, high, low, p)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options, common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked->period);
}

}  // namespace kelvox::indicators::donchianchannel
