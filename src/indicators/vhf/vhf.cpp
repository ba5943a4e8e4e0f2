/*
 * Computes the vertical horizontal filter of one series by two routes that give the same bits.
 * run_plain takes a whole series whose values are plain. A SIMD kernel fills each tile with window
 * maxima in `out` and minima in a side buffer, and the ratio is then formed with the difference
 * sum carried step by step. Any other series goes to init_state, which seeds the first output and
 * the state, and the step loop then advances one value at a time, searching an extreme again
 * through Lo or Hi once it leaves. IndicatorState keeps the last p + 1 inputs so batch_indicator
 * can resume the steps on new data.
 */
#include "indicators/vhf/vhf.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"
#include "kernels/plain_extremum.hpp"
#include "kernels/window_extremum.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::indicators::vhf {

namespace vhf_detail {

namespace ex = ring_buffer::extremum;
using ex::Side;

// The steady steps, each extreme searching its window w[t - p + 1 ..= t]
// again by Lo or Hi, asked through `ways`, once it has left; a leaf, the
// running values in registers.
template <class Lo, class Hi, class Ways = kernels::window_extremum::FreshRange>
[[gnu::noinline]] void steps(const double* w, std::size_t count, std::uint64_t p, double* out, State& state,
                             Ways ways = {}) {
    // The running extremes, their trails and the sum live in locals for the loop and are written
    // back at the end. With count 0 the state is left unchanged.
    double mn = state.min_state.min, mx = state.max_state.max, sum = state.sum;
    std::uint64_t tmn = state.min_state.trail, tmx = state.max_state.trail;
    for (std::size_t j = 0; j < count; ++j) {
        // t indexes the new value, past the p + 1 consumed ones. For j = 0, t = p + 1 and the
        // window is w[2 ..= p + 1].
        const std::size_t t = static_cast<std::size_t>(p) + 1 + j;
        const std::span<const double> window(w + (t + 1 - p), p);
        ways.low.push(w[t]);
        ways.high.push(w[t]);
        ex::step<Side::Min>(window, p, mn, tmn, ways.low.ask(Lo{}));
        ex::step<Side::Max>(window, p, mx, tmx, ways.high.ask(Hi{}));
        // The entering and leaving differences are grouped before they are added, the same
        // grouping run_plain uses. Changing it in either place breaks run_whole's promise of equal
        // bits. At j = 0, |w[p+1] - w[p]| enters and |w[1] - w[0]| leaves.
        sum = sum + (std::fabs(w[t] - w[t - 1]) - std::fabs(w[j + 1] - w[j]));
        // The divisor is floored, so a flat window (range 0, sum 0) gives 0 / epsilon = 0 rather
        // than 0 / 0.
        out[j] = (mx - mn) / divisor(sum);
    }
    state.min_state = {mn, tmn};
    state.max_state = {mx, tmx};
    state.sum = sum;
}

// Fixes one search width K for both sides.
template <int K, class Ways>
void steps_at(const double* w, std::size_t count, std::uint64_t p, double* out, State& state, const Ways& ways) {
    steps<ex::Rescan<Side::Min, K>, ex::Rescan<Side::Max, K>>(w, count, p, out, state, ways);
}

template <class Ways>
void advance_at(int width, const double* w, std::size_t count, std::uint64_t period, double* out, State& state,
                const Ways& ways) {
    // Any width other than 1 or 4 takes the 8-wide search.
    switch (width) {
        case 1: steps_at<1>(w, count, period, out, state, ways); break;
        case 4: steps_at<4>(w, count, period, out, state, ways); break;
        default: steps_at<8>(w, count, period, out, state, ways); break;
    }
}

// The whole run over a series whose values after the first are plain (no
// NaN, no zero): the extremes come from the SIMD kernel tile by tile, which
// for such values gives the bits of the step-by-step updates, and the sum is
// carried exactly as the steps carry it. Writes all n - p outputs and the
// final state; returns false, with `out` partly written, on the first value
// that is not plain.
bool run_plain(std::span<const double> x, std::uint64_t period, double* out, State& state) {
    namespace pl = kernels::window_extremum::plain;
    const std::size_t p = static_cast<std::size_t>(period);
    // total is at least 1, because run_whole requires period < x.size().
    const std::size_t total = x.size() - p;  // outputs; output j has the window x[j + 1 ..= j + p]
    // Tiles long enough that the kernel's blocks fill them (measured).
    const std::size_t tile = std::clamp<std::size_t>(64 * p, 8192, 65536);
    // lows holds one tile's window minima. The maxima go straight into `out` and are overwritten
    // there by the ratios.
    std::vector<double> lows(std::min(tile, total)), scratch(2 * pl::scratch_size(p));
    double sum = 0.0;
    // The first output's sum, added in the same ascending order as init_state.
    for (std::size_t i = 1; i <= p; ++i) sum += std::fabs(x[i] - x[i - 1]);
    for (std::size_t j0 = 0; j0 < total; j0 += tile) {
        const std::size_t m = std::min(tile, total - j0);
        // Output j0's window starts at x[j0 + 1].
        const double* w = x.data() + 1 + j0;
        // A non-plain value stops the run, possibly after earlier tiles were already finished. The
        // caller then rebuilds every output from init_state.
        if (!pl::sliding_both(w, m, p, out + j0, lows.data(), scratch)) return false;
        // The sum runs one value at a time, as the steps carry it; the ratios
        // of two outputs share one division, which overlaps the next sums.
        namespace lp = kernels::lane_packs;
        double* o = out + j0;
        const double* low = lows.data();
        std::size_t j = 0;
        // Only the very first output uses the sum from the warm-up loop unchanged; every later one
        // updates the sum first.
        if (j0 == 0) {
            o[0] = (o[0] - low[0]) / divisor(sum);
            j = 1;
        }
        // Two steps per pass, each sum updated in turn with the steps' grouping. For j0 = 0 and j
        // = 1, t = p + 1 and the leaving term is |x[1] - x[0]|.
        for (; j + 2 <= m; j += 2) {
            const std::size_t t = j0 + j + p;  // the step's new value; x[t - p] leaves
            const double s0 = sum + (std::fabs(x[t] - x[t - 1]) - std::fabs(x[t - p] - x[t - p - 1]));
            sum = s0 + (std::fabs(x[t + 1] - x[t]) - std::fabs(x[t + 1 - p] - x[t - p]));
            const lp::Pack<2> s{s0, sum};
            const lp::Pack<2> floor = lp::broadcast<2>(floor_divisor);
            // select applies divisor()'s floor to each lane, so both ratios match the scalar rule.
            lp::store<2>(o + j, (lp::load<2>(o + j) - lp::load<2>(low + j)) / lp::select(s >= floor, s, floor));
        }
        // The one step left over when the tile holds an odd count.
        for (; j < m; ++j) {
            const std::size_t t = j0 + j + p;
            sum = sum + (std::fabs(x[t] - x[t - 1]) - std::fabs(x[t - p] - x[t - p - 1]));
            o[j] = (o[j] - low[j]) / divisor(sum);
        }
    }
    // The kernel yields values only, so the final extremes and their ages are found again over the
    // last window, x[n - p ..= n - 1].
    const std::span<const double> last = x.last(p);
    const auto lo = kernels::window_extremum::first_window<Side::Min>(last, period, period - 1, {});
    const auto hi = kernels::window_extremum::first_window<Side::Max>(last, period, period - 1, {});
    // sum is already the one after the last output.
    state = State{{lo.value, lo.age}, {hi.value, hi.age}, sum};
    return true;
}

}  // namespace vhf_detail

// Each call starts from fresh range candidates, so nothing found before this call is reused.
void advance(int width, const double* w, std::size_t count, std::uint64_t period, double* out, State& state) {
    vhf_detail::advance_at(width, w, count, period, out, state, kernels::window_extremum::FreshRange{});
}

// The same steps with the lane searches, so this route's outputs agree with the multi-lane paths
// even when windows hold NaN.
void advance_lane_rule(const double* w, std::size_t count, std::uint64_t period, double* out, State& state) {
    namespace ex = ring_buffer::extremum;
    vhf_detail::steps<ex::LaneRescan<ex::Side::Min, ex::Tail::Ordered>,
                      ex::LaneRescan<ex::Side::Max, ex::Tail::Ordered>>(w, count, period, out, state);
}

bool run_whole(std::span<const double> x, std::uint64_t period, double* out, State& state) {
    // A violation is an internal error, not a user error: callers are expected to have rejected a
    // bad period or a short series already.
    ensure(period >= 1 && period < x.size(), "vhf: a run needs p + 1 values");
    return vhf_detail::run_plain(x, period, out, state);
}

// The sum is added in the same order as run_plain's, so both routes start from the same bits.
State init_state(std::span<const double> real, std::uint64_t period, std::span<double> out) {
    ensure(period < real.size() && !out.empty(), "vhf: warm-up needs p + 1 values and one output slot");
    const std::size_t p = static_cast<std::size_t>(period);
    double sum = 0.0;
    for (std::size_t i = 1; i <= p; ++i) sum += std::fabs(real[i] - real[i - 1]);
    // The window of input position p leaves out real[0]; real[0] enters only through the first
    // difference.
    const std::span<const double> window = real.subspan(1, p);
    const auto lo = kernels::window_extremum::first_window<kernels::window_extremum::Side::Min>(window, period, period - 1, {});
    const auto hi = kernels::window_extremum::first_window<kernels::window_extremum::Side::Max>(window, period, period - 1, {});
    out[0] = (hi.value - lo.value) / divisor(sum);
    return State{{lo.value, lo.age}, {hi.value, hi.age}, sum};
}

IndicatorState IndicatorState::create(const State& state, std::span<const double> series, std::uint64_t period) {
    ensure(period < series.size(), "vhf: series shorter than p + 1");
    IndicatorState s;
    s.state = state;
    // For example, a series of 20 values with p = 14 keeps indices 5 ..= 19: the p + 1 consumed
    // values the next step run needs in front of its new ones.
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(period + 1), series.end());
    s.period = period;
    return s;
}

// An empty verdict means valid. The checks run in order and the first failure is returned. sat_add
// keeps period + 1 from wrapping when the period is at its largest.
json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", math::sat_add(period, 1))) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.min_state.trail, period, "min_state.trail")) return v;
    return ring_buffer::extremum::validate_age(state.max_state.trail, period, "max_state.trail");
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // An empty input fails before the state is checked, and nothing is changed in either case.
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (validate()) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = x.size();
    common::Vec out(m);
    // The continuation searches with width_for, not refresh_width.
    const int width = kernels::window_extremum::width_for(period);
    candidates.continue_with(real.values(), real.values(), period, [&](const auto& ways) {
        // advance_at needs the stored p + 1 values followed by the m new ones, as the pointer
        // handed to slide supplies. The state is updated in place and there is one output per new
        // input.
        real.slide(x, [&](const double* c) { vhf_detail::advance_at(width, c, m, period, out.data(), state, ways); });
    });
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // After this check the series holds at least p + 1 values, so n - p is at least 1.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    common::Vec out(n - p);
    State st;
    // Fallback: init_state writes out[0] and the steps write the rest. With n = 20 and p = 14, out
    // holds 6 values. x[0 ..= 14] are the consumed values and x[15 ..= 19] give 5 steps.
    if (!run_whole(x, p, out.data(), st)) {
        st = init_state(x, p, std::span<double>(out.data(), out.size()));
        advance(refresh_width(p), x.data(), n - p - 1, p, out.data() + 1, st);
    }
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    // The saved state keeps the last p + 1 values of the whole series.
    return std::pair{std::move(outputs), IndicatorState::create(st, x, p)};
}

}  // namespace kelvox::indicators::vhf
