#include "indicators/fisher/fisher.hpp"

#include <cmath>

#include "core/internal_error.hpp"
#include "kernels/window_extremum.hpp"
#include "kernels/lane_math.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::fisher {

namespace we = kernels::window_extremum;

namespace {

namespace lp = kernels::lane_packs;

// The smoothed, clamped position of median m within [mn, mx], from the last
// one: the range floored at 0.001 (a NaN range gives the floor), then
// fma(r - 0.5, 0.66, prev * 0.67), a value beyond +-0.99 set to +-0.999.
// Selects, not branches, for the limits: the position sits beyond them about
// as often as not, and a mispredicted branch stalls the chain.
inline double position(double m, double mn, double mx, double prev) {
    const double r = (m - mn) / lp::max_num(mx - mn, 0.001);
    const double v = std::fma(r - 0.5, 0.66, prev * 0.67);
    const lp::Pack<2> x{v, v};
    const lp::Pack<2> high = x > lp::Pack<2>{0.99, 0.99} ? lp::Pack<2>{0.999, 0.999} : x;
    return (x < lp::Pack<2>{-0.99, -0.99} ? lp::Pack<2>{-0.999, -0.999} : high)[0];
}

using Range = we::RangeRun<Buffer>;

// A leaf, so the window's positions and extremes and the two running values
// stay in registers. In blocks of steps: the positions first (the window and
// the smoothing, with no call inside), then the logarithms (independent of
// each other), then the transform's running value; the same operations on
// the same values as one loop per bar, without a library call in the middle
// of the position's chain. (Splitting the first loop further, the divisions
// four at a time apart from the chain, measured slower.) `LaneLog` takes the
// logarithm by the lane logarithm, four values per instruction (the
// multi-lane paths' steps: a few last bits of each logarithm differ).
template <int K, bool LaneLog = false, class Ways = we::FreshRange>
[[gnu::noinline]] void cycle(const double* high, const double* low, std::size_t n, std::uint64_t p, State& s,
                             double* out, double* signal, Ways ways = {}) {
    constexpr std::size_t B = 256;
    alignas(64) double row[B];
    double v = s.val1, f = s.fish;
    Range w(s.buffer, s.min_state, s.max_state, p);
    for (std::size_t i0 = 0; i0 < n; i0 += B) {
        const std::size_t b = n - i0 < B ? n - i0 : B;
        for (std::size_t j = 0; j < b; ++j) {
            const double m = (high[i0 + j] + low[i0 + j]) * 0.5;
            w.take<K>(m, ways);
            v = position(m, w.low.min, w.high.max, v);
            row[j] = (1.0 + v) / (1.0 - v);
        }
        if constexpr (LaneLog) {
            std::size_t j = 0;
            for (; j + 4 <= b; j += 4) lp::store<4>(row + j, kernels::lane_math::ln(lp::load<4>(row + j)));
            for (; j < b; ++j) row[j] = kernels::lane_math::ln(row[j]);
        } else {
            for (std::size_t j = 0; j < b; ++j) row[j] = std::log(row[j]);
        }
        for (std::size_t t = 0; t < b; ++t) {
            signal[i0 + t] = f;
            f = (f + row[t]) * 0.5;
            out[i0 + t] = f;
        }
    }
    w.close();
    s.val1 = v;
    s.fish = f;
}

void cycle_width(const double* high, const double* low, std::size_t n, std::uint64_t p, State& s, double* out,
                 double* signal, bool lane_log = false) {
    switch (we::width_for(p)) {
        case 1:
            if (lane_log) cycle<1, true>(high, low, n, p, s, out, signal);
            else cycle<1>(high, low, n, p, s, out, signal);
            break;
        case 4:
            if (lane_log) cycle<4, true>(high, low, n, p, s, out, signal);
            else cycle<4>(high, low, n, p, s, out, signal);
            break;
        default:
            if (lane_log) cycle<8, true>(high, low, n, p, s, out, signal);
            else cycle<8>(high, low, n, p, s, out, signal);
            break;
    }
}

// The continuation's steps, asking through `ways` (the ring's candidates
// following it, or the search alone).
template <class Ways>
void cycle_kept(const double* high, const double* low, std::size_t n, std::uint64_t p, State& s, double* out,
                double* signal, const Ways& ways) {
    switch (we::width_for(p)) {
        case 1: cycle<1, false>(high, low, n, p, s, out, signal, ways); break;
        case 4: cycle<4, false>(high, low, n, p, s, out, signal, ways); break;
        default: cycle<8>(high, low, n, p, s, out, signal, ways); break;
    }
}

template <int K>
void first_window(State& s) {
    const std::span<const double> w = s.buffer.mirrored_window();
    const auto lo = we::rescan<min::Kind::side, K>(w);
    const auto hi = we::rescan<max::Kind::side, K>(w);
    s.min_state.min = lo.value;
    s.min_state.trail = lo.age;
    s.max_state.max = hi.value;
    s.max_state.trail = hi.age;
}

}  // namespace

State State::init_state(common::Slice high, common::Slice low, std::uint64_t period, std::span<double> fisher_out,
                        std::span<double> signal_out) {
    ensure(period >= 1 && high.size() >= period && low.size() >= period && !fisher_out.empty() &&
               !signal_out.empty(),
           "fisher: warm-up outside the series");
    State s;
    s.buffer = Buffer::mirrored(period);
    for (std::uint64_t i = 0; i < period; ++i) s.buffer.push_mirrored((high[i] + low[i]) * 0.5);
    switch (we::width_for(period)) {
        case 1: first_window<1>(s); break;
        case 4: first_window<4>(s); break;
        default: first_window<8>(s); break;
    }
    const double m = (high[period - 1] + low[period - 1]) * 0.5;
    const double v = position(m, s.min_state.min, s.max_state.max, 0.0);
    const double f = (std::log((1.0 + v) / (1.0 - v)) + 0.0) * 0.5;
    s.val1 = v;
    s.fish = f;
    fisher_out[0] = f;
    signal_out[0] = 0.0;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = state.buffer.validate(period, ring_buffer::buffer::Storage::Mirrored)) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.min_state.trail, period, "min_state.trail")) return v;
    return ring_buffer::extremum::validate_age(state.max_state.trail, period, "max_state.trail");
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    common::Outputs out = common::allocate_outputs({n, n});
    const std::span<const double> w = state.buffer.mirrored_window();
    candidates.continue_with(w, w, period, [&](const auto& ways) {
        cycle_kept(inputs[0].data(), inputs[1].data(), n, period, state, out[0].data(), out[1].data(), ways);
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& in, std::uint64_t p, bool lane_log) {
    const std::size_t n = in[0].size();
    ensure(p >= 1 && n >= p && in[1].size() == n, "fisher: series too short for the period");
    common::Outputs out = common::allocate_outputs({n - p + 1, n - p + 1});
    IndicatorState st;
    st.period = p;
    st.state = State::init_state(in[0], in[1], p, out[0], out[1]);
    cycle_width(in[0].data() + p, in[1].data() + p, n - p, p, st.state, out[0].data() + 1, out[1].data() + 1,
                lane_log);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p.period); });
}

}  // namespace kelvox::indicators::fisher
