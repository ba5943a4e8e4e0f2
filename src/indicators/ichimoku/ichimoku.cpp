#include "indicators/ichimoku/ichimoku.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "core/internal_error.hpp"
#include "kernels/plain_extremum.hpp"
#include "kernels/window_extremum.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::ichimoku {

namespace {

namespace ex = ring_buffer::extremum;
using ex::Side;

// One tracker of a window of w values at the bar `x` points at (the w - 1
// values before it are in the same array), searching at width K.
template <Side S, int K>
[[gnu::always_inline]] inline void track(const double* x, std::uint64_t w, double& extreme, std::uint64_t& trail) {
    ex::step<S>(std::span<const double>(x - (w - 1), w), w, extreme, trail, ex::Rescan<S, K>{});
}

// The same at the width a window of w values calls for (the warm-up's rule).
template <class T>
void track_at_width(const double* x, std::uint64_t w, T& tracker) {
    constexpr Side S = std::is_same_v<T, min::State> ? Side::Min : Side::Max;
    switch (ex::width_for(w)) {
        case 1: track<S, 1>(x, w, tracker.value(), tracker.trail); break;
        case 4: track<S, 4>(x, w, tracker.value(), tracker.trail); break;
        default: track<S, 8>(x, w, tracker.value(), tracker.trail); break;
    }
}

// The steady loop, the long window searched in blocks of KL, the medium one
// in blocks of 4, the short one value by value, each asked through its way
// (FreshRange or KeptRange); a leaf, the trackers in registers.
template <int KL, class Ways>
[[gnu::noinline]] void steady(const double* high, const double* low, std::size_t steps, std::uint64_t s,
                              std::uint64_t l, State& st, double* conversion, double* base, double* span_a,
                              double* span_b, const std::array<Ways, 3>& ways) {
    namespace we = kernels::window_extremum;
    const std::uint64_t l2 = 2 * l;
    double lmin = st.long_min_state.min, lmax = st.long_max_state.max;
    double mmin = st.medium_min_state.min, mmax = st.medium_max_state.max;
    double smin = st.short_min_state.min, smax = st.short_max_state.max;
    std::uint64_t lmin_t = st.long_min_state.trail, lmax_t = st.long_max_state.trail;
    std::uint64_t mmin_t = st.medium_min_state.trail, mmax_t = st.medium_max_state.trail;
    std::uint64_t smin_t = st.short_min_state.trail, smax_t = st.short_max_state.trail;
    // Window w of the step's bar starts w - 1 bars before it; the bar is at
    // index 2L - 1 + j.
    const double* hl = high + 0;
    const double* hm = high + (l2 - l);
    const double* hs = high + (l2 - s);
    const double* ll = low + 0;
    const double* lm = low + (l2 - l);
    const double* ls = low + (l2 - s);
    const Ways wl = ways[2], wm = ways[1], ws = ways[0];
    for (std::size_t j = 0; j < steps; ++j) {
        we::step_range<KL>(hl + j, ll + j, l2, l2, lmin, lmin_t, lmax, lmax_t, wl);
        we::step_range<4>(hm + j, lm + j, l, l, mmin, mmin_t, mmax, mmax_t, wm);
        we::step_range<1>(hs + j, ls + j, s, s, smin, smin_t, smax, smax_t, ws);
        const double c = (smin + smax) * 0.5;
        const double b = (mmin + mmax) * 0.5;
        conversion[j] = c;
        base[j] = b;
        span_a[j] = (b + c) * 0.5;
        span_b[j] = (lmin + lmax) * 0.5;
    }
    st.long_min_state.min = lmin;
    st.long_max_state.max = lmax;
    st.medium_min_state.min = mmin;
    st.medium_max_state.max = mmax;
    st.short_min_state.min = smin;
    st.short_max_state.max = smax;
    st.long_min_state.trail = lmin_t;
    st.long_max_state.trail = lmax_t;
    st.medium_min_state.trail = mmin_t;
    st.medium_max_state.trail = mmax_t;
    st.short_min_state.trail = smin_t;
    st.short_max_state.trail = smax_t;
}

template <class Ways>
void cycle_by(const double* high, const double* low, std::size_t steps, const Periods& periods, State& st,
              double* conversion, double* base, double* span_a, double* span_b, const std::array<Ways, 3>& ways) {
    const std::uint64_t s = periods[0][0], l = periods[1][0];
    ensure(s >= 1 && s <= l && periods[2][0] == 2 * l, "ichimoku: inconsistent periods");
    if (steps == 0) return;
    if (2 * l - 1 >= 40)
        steady<8>(high, low, steps, s, l, st, conversion, base, span_a, span_b, ways);
    else
        steady<4>(high, low, steps, s, l, st, conversion, base, span_a, span_b, ways);
}

// The mid-ranges (min + max) * 0.5 of the `count` windows of w values
// starting at high[0] and low[0] into out, by the plain rolling-extremum
// kernels (the maxima go through `out`, the minima through `lows`). False,
// with `out` partly written, where a value is NaN or a zero.
bool mid_ranges(const double* high, const double* low, std::size_t count, std::uint64_t w, double* out, double* lows,
                std::span<double> scratch) {
    namespace pl = kernels::window_extremum::plain;
    if (!pl::sliding<Side::Max>(high, count, w, out, scratch)) return false;
    if (!pl::sliding<Side::Min>(low, count, w, lows, scratch)) return false;
    for (std::size_t k = 0; k < count; ++k) out[k] = (lows[k] + out[k]) * 0.5;
    return true;
}

// The whole run over plain series (no NaN, no zero: see plain_extremum): each
// window's extremes by the plain kernels, a chunk of bars at a time so that
// the lines stay in the caches while they are combined. For such values the
// trackers hold each window's extreme at its newest occurrence, which is
// what the kernels give and what the final state takes from the last
// windows: the same values and state as the step loop. False, with outputs
// partly written, where a value is not plain.
bool plain_run(common::Slice high, common::Slice low, const Periods& p, common::Outputs& out, State& st) {
    const std::uint64_t s = p[0][0], l = p[1][0], l2 = p[2][0];
    const std::size_t n = high.size();
    const std::size_t first = static_cast<std::size_t>(l2 - 1);  // the first bar of the spans
    double* conversion = out[0].data();
    double* base = out[1].data();
    // Chunks long enough for the kernels' blocks, short enough for the caches.
    const std::size_t chunk = std::max<std::size_t>(4096, 8 * static_cast<std::size_t>(l2));
    std::vector<double> lows(chunk), scratch(kernels::window_extremum::plain::scratch_size(l2));
    // The warm-up bars: the conversion line from bar s - 1, the base line from
    // bar L - 1, up to bar 2L - 2.
    for (std::size_t a = 0; a + s < l2; a += chunk) {
        const std::size_t c = std::min<std::size_t>(chunk, static_cast<std::size_t>(l2 - s) - a);
        if (!mid_ranges(high.data() + a, low.data() + a, c, s, conversion + a, lows.data(), scratch)) return false;
    }
    for (std::size_t a = 0; a + l < l2; a += chunk) {
        const std::size_t c = std::min<std::size_t>(chunk, static_cast<std::size_t>(l2 - l) - a);
        if (!mid_ranges(high.data() + a, low.data() + a, c, l, base + a, lows.data(), scratch)) return false;
    }
    for (std::size_t b = first; b < n; b += chunk) {
        const std::size_t c = std::min(chunk, n - b);
        double* conv = conversion + (b - (s - 1));
        double* bas = base + (b - (l - 1));
        double* span_a = out[2].data() + (b - first);
        double* span_b = out[3].data() + (b - first);
        if (!mid_ranges(high.data() + (b + 1 - s), low.data() + (b + 1 - s), c, s, conv, lows.data(), scratch) ||
            !mid_ranges(high.data() + (b + 1 - l), low.data() + (b + 1 - l), c, l, bas, lows.data(), scratch) ||
            !mid_ranges(high.data() + (b + 1 - l2), low.data() + (b + 1 - l2), c, l2, span_b, lows.data(), scratch))
            return false;
        for (std::size_t k = 0; k < c; ++k) span_a[k] = (bas[k] + conv[k]) * 0.5;
    }
    const auto last = [&](common::Slice x, std::uint64_t w) { return x.last(static_cast<std::size_t>(w)); };
    st.short_min_state = min::State::init_state(last(low, s), s, s - 1, {});
    st.short_max_state = max::State::init_state(last(high, s), s, s - 1, {});
    st.medium_min_state = min::State::init_state(last(low, l), l, l - 1, {});
    st.medium_max_state = max::State::init_state(last(high, l), l, l - 1, {});
    st.long_min_state = min::State::init_state(last(low, l2), l2, l2 - 1, {});
    st.long_max_state = max::State::init_state(last(high, l2), l2, l2 - 1, {});
    return true;
}

}  // namespace

Periods periods_for(std::uint64_t s, std::uint64_t l) { return {{{s, s - 1}, {l, l - 1}, {2 * l, 2 * l - 1}}}; }

State State::init_state(std::span<const double> high, std::span<const double> low, const Periods& periods,
                        std::span<double> conversion, std::span<double> base, std::span<double> leading_span_a) {
    const std::uint64_t s = periods[0][0], l = periods[1][0], l2 = periods[2][0];
    ensure(s >= 1 && s <= l && l2 == 2 * l && !high.empty() && !low.empty() && high.size() >= l2 - 1 &&
               low.size() >= l2 - 1,
           "ichimoku: warm-up shorter than its windows");
    const std::size_t n = high.size();
    // Slot of bar i in an output aligned to the end of high, if it has one.
    auto slot = [&](std::span<double> out, std::size_t i) -> double* {
        if (out.empty() || out.size() > n || i < n - out.size()) return nullptr;
        return out.data() + (i - (n - out.size()));
    };
    State st;
    st.short_min_state.min = low[0];
    st.short_min_state.trail = s - 1;
    st.short_max_state.max = high[0];
    st.short_max_state.trail = s - 1;
    st.medium_min_state.min = low[0];
    st.medium_min_state.trail = l - 1;
    st.medium_max_state.max = high[0];
    st.medium_max_state.trail = l - 1;
    for (std::uint64_t i = s - 1; i + 1 < l2; ++i) {
        track_at_width(low.data() + i, s, st.short_min_state);
        track_at_width(high.data() + i, s, st.short_max_state);
        const double c = (st.short_min_state.min + st.short_max_state.max) * 0.5;
        if (double* o = slot(conversion, i)) *o = c;
        if (i + 1 >= l) {
            track_at_width(low.data() + i, l, st.medium_min_state);
            track_at_width(high.data() + i, l, st.medium_max_state);
            const double b = (st.medium_min_state.min + st.medium_max_state.max) * 0.5;
            if (double* o = slot(base, i)) *o = b;
            if (double* o = slot(leading_span_a, i)) *o = (c + b) * 0.5;
        }
    }
    st.long_min_state.min = low[0];
    st.long_min_state.trail = l2 - 1;
    st.long_max_state.max = high[0];
    st.long_max_state.trail = l2 - 1;
    return st;
}

void cycle(const double* high, const double* low, std::size_t steps, const Periods& periods, State& st,
           double* conversion, double* base, double* span_a, double* span_b) {
    using Fresh = kernels::window_extremum::FreshRange;
    cycle_by(high, low, steps, periods, st, conversion, base, span_a, span_b, std::array<Fresh, 3>{});
}

IndicatorState IndicatorState::create(std::span<const double> high, std::span<const double> low,
                                      const Periods& periods, const State& st) {
    const std::uint64_t keep = periods[2][1];
    ensure(keep <= high.size() && keep <= low.size(), "ichimoku: series shorter than the kept window");
    IndicatorState s;
    s.periods = periods;
    s.high.assign(high.end() - static_cast<std::ptrdiff_t>(keep), high.end());
    s.low.assign(low.end() - static_cast<std::ptrdiff_t>(keep), low.end());
    s.state = st;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    const std::uint64_t s = periods[0][0], l = periods[1][0], l2 = periods[2][0];
    if (s == 0) return json::state_check::period_below_one(s);
    if (auto v = json::state_check::check_at_most(s, "periods[0][0]", l, "periods[1][0]")) return v;
    if (auto v = json::state_check::check_equal(l2, "periods[2][0]", math::sat_mul(l, 2))) return v;
    for (std::size_t k = 0; k < 3; ++k) {
        static constexpr std::string_view names[] = {"periods[0][1]", "periods[1][1]", "periods[2][1]"};
        if (auto v = json::state_check::check_equal(periods[k][1], names[k], periods[k][0] - 1)) return v;
    }
    if (auto v = json::state_check::check_length(high.size(), "high", l2 - 1)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", l2 - 1)) return v;
    const std::uint64_t trails[] = {state.short_min_state.trail,  state.short_max_state.trail,
                                    state.medium_min_state.trail, state.medium_max_state.trail,
                                    state.long_min_state.trail,   state.long_max_state.trail};
    const std::uint64_t windows[] = {s, s, l, l, l2, l2};
    for (std::size_t k = 0; k < 6; ++k)
        if (auto v = json::state_check::check_below(trails[k], "trail", windows[k])) return v;
    return std::nullopt;
}

namespace {

// The four lines at their lengths, and the lagging span: a copy of close
// when selected, else empty.
common::Outputs outputs_for(std::size_t conversion, std::size_t base, std::size_t spans, common::Slice close,
                            common::OptionalOutputs sel) {
    common::Outputs o = common::allocate_outputs({conversion, base, spans, spans}, sel, {close.size()});
    if (!o[4].empty()) std::copy(close.begin(), close.end(), o[4].begin());
    return o;
}

}  // namespace

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    if (validate()) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = inputs[0].size();
    common::Outputs outputs = outputs_for(m, m, m, inputs[2], sel);
    State st = state;
    const auto steps = [&](const auto& ways) {
        high.slide(inputs[0], [&](const double* hj) {
            low.slide(inputs[1], [&](const double* lj) {
                cycle_by(hj, lj, m, periods, st, outputs[0].data(), outputs[1].data(), outputs[2].data(),
                         outputs[3].data(), ways);
            });
        });
    };
    // The long window decides: below candidates_from all three search.
    using Fresh = kernels::window_extremum::FreshRange;
    if (periods[2][0] < kernels::window_extremum::candidates_from) {
        steps(std::array<Fresh, 3>{});
        state = st;
        return outputs;
    }
    if (!candidates[0].built() || !candidates[1].built() || !candidates[2].built())
        for (std::size_t k = 0; k < 3; ++k) candidates[k].rebuild(high.values(), low.values(), periods[k][0]);
    using Kept = kernels::window_extremum::KeptRange;
    candidates[0].following([&](const Kept& ks) {
        candidates[1].following([&](const Kept& km) {
            candidates[2].following([&](const Kept& kl) { steps(std::array<Kept, 3>{ks, km, kl}); });
        });
    });
    state = st;
    return outputs;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Params& o,
                                                   common::OptionalOutputs sel) {
    const common::Slice h = inputs[0], lo = inputs[1];
    const Periods p = periods_for(o.s, o.l);
    const std::size_t n = h.size();
    ensure(o.s >= 1 && o.s <= o.l && n >= o.min_len && n >= p[2][0] && lo.size() == n && inputs[2].size() == n,
           "ichimoku: series shorter than the options need");
    common::Outputs outputs = outputs_for(n - o.s + 1, n - o.l + 1, n - (p[2][0] - 1), inputs[2], sel);
    State st;
    if (!plain_run(h, lo, p, outputs, st)) {
        st = State::init_state(h, lo, p, outputs[0], outputs[1], outputs[2]);
        cycle(h.data(), lo.data(), n - (p[2][0] - 1), p, st, outputs[0].data() + (p[2][0] - o.s),
              outputs[1].data() + o.l, outputs[2].data(), outputs[3].data());
    }
    return {std::move(outputs), IndicatorState::create(h, lo, p, st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p, sel); });
}

}  // namespace kelvox::indicators::ichimoku
