#include "indicators/willr/willr.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/internal_error.hpp"
#include "kernels/plain_extremum.hpp"
#include "kernels/window_extremum.hpp"

namespace kelvox::indicators::willr {

namespace we = kernels::window_extremum;

namespace {

// The bar loop, one leaf per search width, selection and way of searching:
// both extremes and their trails stay in registers.
template <int K, bool Optional, class Ways>
[[gnu::noinline]] void run(const double* high, const double* low, const double* close, std::size_t steps,
                           std::uint64_t p, State& st, double* willr, double* min_out, double* max_out, Ways ways) {
    double mn = st.min_state.min, mx = st.max_state.max;
    std::uint64_t tmn = st.min_state.trail, tmx = st.max_state.trail;
    for (std::size_t i = 0; i < steps; ++i) {
        we::step_range<K>(high + i, low + i, p, p, mn, tmn, mx, tmx, ways);
        willr[i] = value(mx, mn, close[i]);
        if constexpr (Optional) {
            if (min_out) min_out[i] = mn;
            if (max_out) max_out[i] = mx;
        }
    }
    st.min_state.min = mn;
    st.min_state.trail = tmn;
    st.max_state.max = mx;
    st.max_state.trail = tmx;
}

template <bool Optional, class Ways>
void run_width(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t p,
               State& st, double* willr, double* min_out, double* max_out, const Ways& ways) {
    switch (we::width_for(p)) {
        case 1: run<1, Optional>(high, low, close, steps, p, st, willr, min_out, max_out, ways); break;
        case 4: run<4, Optional>(high, low, close, steps, p, st, willr, min_out, max_out, ways); break;
        default: run<8, Optional>(high, low, close, steps, p, st, willr, min_out, max_out, ways); break;
    }
}

template <class Ways>
void advance_by(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t period,
                State& st, double* willr, double* min_out, double* max_out, const Ways& ways) {
    ensure(period >= 1, "willr: period below 1");
    if (min_out || max_out)
        run_width<true>(high, low, close, steps, period, st, willr, min_out, max_out, ways);
    else
        run_width<false>(high, low, close, steps, period, st, willr, nullptr, nullptr, ways);
}

double* data_or_null(common::Vec& v, std::size_t from) { return v.empty() ? nullptr : v.data() + from; }

// %R of each bar from the window extremes already in mn and mx.
[[gnu::noinline]] void map_values(const double* mx, const double* mn, const double* close, std::size_t m,
                                  double* willr) {
    for (std::size_t i = 0; i < m; ++i) willr[i] = value(mx[i], mn[i], close[i]);
}

// A whole run of plain series (no NaN, no zero: see plain_extremum) by the
// rolling-extremum kernels of both sides and a map, a chunk of windows at a
// time so that the extremes nobody asked for stay in the caches: the same
// values and final state as the bar loop (whose ties go to the newest value,
// which for plain values is the extreme's newest occurrence). Window j is
// bars j .. j + p - 1; %R of bar p - 1 + j uses window j, j >= 1. False,
// with outputs partly written, where a series is not plain.
bool plain_run(common::Slice high, common::Slice low, common::Slice close, std::uint64_t p, common::Outputs& out,
               State& st) {
    namespace pl = we::plain;
    // A search reaches p - 1 values back: chunks of many windows keep that small.
    const std::size_t chunk = std::max<std::size_t>(2048, 8 * static_cast<std::size_t>(p));
    const std::size_t windows = high.size() - p + 1;
    std::vector<double> scratch(pl::scratch_size(p));
    std::vector<double> own_min(out[1].empty() ? std::min(chunk, windows) : 0);
    std::vector<double> own_max(out[2].empty() ? std::min(chunk, windows) : 0);
    for (std::size_t a = 0; a < windows; a += chunk) {
        const std::size_t c = std::min(chunk, windows - a);
        double* mn = out[1].empty() ? own_min.data() : out[1].data() + a;
        double* mx = out[2].empty() ? own_max.data() : out[2].data() + a;
        if (!pl::sliding<we::Side::Min>(low.data() + a, c, p, mn, scratch)) return false;
        if (!pl::sliding<we::Side::Max>(high.data() + a, c, p, mx, scratch)) return false;
        const std::size_t skip = a == 0 ? 1 : 0;  // window 0 has no %R
        map_values(mx + skip, mn + skip, close.data() + (p - 1) + a + skip, c - skip, out[0].data() + a + skip - 1);
    }
    st = State::first(high.last(static_cast<std::size_t>(p)), low.last(static_cast<std::size_t>(p)), p);
    return true;
}

}  // namespace

void advance(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t period,
             State& st, double* willr, double* min_out, double* max_out) {
    advance_by(high, low, close, steps, period, st, willr, min_out, max_out, we::FreshRange{});
}

IndicatorState IndicatorState::create(const State& st, common::Slice high, common::Slice low, std::uint64_t period) {
    ensure(period <= high.size() && period <= low.size(), "willr: series shorter than the window");
    IndicatorState s;
    s.state = st;
    s.high.assign(high.end() - static_cast<std::ptrdiff_t>(period), high.end());
    s.low.assign(low.end() - static_cast<std::ptrdiff_t>(period), low.end());
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(high.size(), "high", period)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", period)) return v;
    return state.check_trails(period);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t m = inputs[0].size();
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m || inputs[2].size() != m) return IndicatorError::InvalidInputs;
    if (validate()) return IndicatorError::InvalidIndicatorState;
    common::Outputs out = common::allocate_outputs({m}, sel, {m, m});
    const double* close = inputs[2].data();
    candidates.continue_with(high.values(), low.values(), period, [&](const auto& ways) {
        high.slide(inputs[0], [&](const double* h) {
            low.slide(inputs[1], [&](const double* l) {
                advance_by(h + 1, l + 1, close, m, period, state, out[0].data(), data_or_null(out[1], 0),
                           data_or_null(out[2], 0), ways);
            });
        });
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel) {
    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    ensure(p >= 1 && p < high.size() && low.size() == high.size() && close.size() == high.size(),
           "willr: series shorter than the period");
    const std::size_t n = high.size(), m = n - p;
    common::Outputs out = common::allocate_outputs({m}, sel, {m + 1, m + 1});
    if (State st; plain_run(high, low, close, p, out, st)) return std::pair{std::move(out), IndicatorState::create(st, high, low, p)};
    State st = State::first(high, low, p, std::span<double>(out[1]), std::span<double>(out[2]));
    advance(high.data() + 1, low.data() + 1, close.data() + p, m, p, st, out[0].data(), data_or_null(out[1], 1),
            data_or_null(out[2], 1));
    return std::pair{std::move(out), IndicatorState::create(st, high, low, p)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked->period, sel);
}

}  // namespace kelvox::indicators::willr
