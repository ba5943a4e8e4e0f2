// Relative strength index of one series: Wilder-smoothed averages of the
// upward and downward moves between consecutive values, reported as
// 100 * up / (up + down). The averages are seeded with the plain means of the
// first `period` moves. n inputs give n - period - 1 outputs; the first belongs
// to input position period + 1 (the seed at position `period` is not output).
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/wilders/wilders.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::rsi {

inline constexpr std::size_t input_count = 1;

// One period of at least 1 (NaN fails: it would truncate to 0 and divide
// the seed by zero); the shortest series is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
};

// The running values. The stochastic RSI embeds this record (JSON key order
// included) and seeds it with init_state.
struct State {
    double up_sum = 0.0;     // smoothed average upward move
    double down_sum = 0.0;   // smoothed average downward move, as a non-negative number
    double prev_real = 0.0;  // the last input consumed

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("up_sum", &State::up_sum), json::field("down_sum", &State::down_sum),
                               json::field("prev_real", &State::prev_real));
    }

    // The seed over x[0] .. x[period]: the moves' totals, added in index order
    // with NaN moves counting 0, each divided by the period (a true division),
    // and prev_real = x[period]. Needs period >= 1 and period + 1 values
    // (internal error otherwise).
    static State init_state(common::Slice series, std::uint64_t period);

    // The averages of every computed state are +0.0 or more; a restored state
    // with a negative (or -0.0) average is refused.
    json::state_check::Verdict validate() const;
};

// (h, l) = ((p - 1) / p, 1 - h), Wilder's pair: h weighs the previous
// average, l the new move. l is formed by the subtraction, not as 1/p: the
// two differ in the last bit for most periods (p = 14: l = 0.0714285714285714,
// 1/14 = 0.07142857142857142).
using wilders::multipliers_for;

// The halves of a scaled move q: its gain q > 0 ? q : +0 and its loss
// q < 0 ? q : +0 (so a NaN move counts 0 in both). These are exactly the
// x86 max and min instructions with +0 second; spelled as builtins so the
// compiler never turns the select into a branch on the sign of the move (a
// random walk mispredicts half of them).
inline double gain(double q) {
#if defined(__SSE2__)
    using D2 = math::LaneVector<2>::Raw;
    return __builtin_ia32_maxsd(D2{q, 0.0}, D2{0.0, 0.0})[0];
#else
    return q > 0.0 ? q : 0.0;
#endif
}
inline double loss(double q) {
#if defined(__SSE2__)
    using D2 = math::LaneVector<2>::Raw;
    return __builtin_ia32_minsd(D2{q, 0.0}, D2{0.0, 0.0})[0];
#else
    return q < 0.0 ? q : 0.0;
#endif
}
template <std::size_t L>
math::LaneVector<L> gain(const math::LaneVector<L>& q) {
#if defined(__SSE2__)
    if constexpr (L == 2) return math::LaneVector<L>(__builtin_ia32_maxpd(q.v, math::LaneVector<L>(0.0).v));
#endif
#if defined(__AVX__)
    if constexpr (L == 4) return math::LaneVector<L>(__builtin_ia32_maxpd256(q.v, math::LaneVector<L>(0.0).v));
#endif
    const math::LaneVector<L> z(0.0);
    return math::LaneVector<L>(q.v > z.v ? q.v : z.v);
}
template <std::size_t L>
math::LaneVector<L> loss(const math::LaneVector<L>& q) {
#if defined(__SSE2__)
    if constexpr (L == 2) return math::LaneVector<L>(__builtin_ia32_minpd(q.v, math::LaneVector<L>(0.0).v));
#endif
#if defined(__AVX__)
    if constexpr (L == 4) return math::LaneVector<L>(__builtin_ia32_minpd256(q.v, math::LaneVector<L>(0.0).v));
#endif
    const math::LaneVector<L> z(0.0);
    return math::LaneVector<L>(q.v < z.v ? q.v : z.v);
}

// The same on lane packs: the max and min instructions with +0 second.
template <class P>
    requires(!std::is_same_v<P, double> && std::is_same_v<P, kernels::lane_packs::Pack<kernels::lane_packs::lanes_of<P>>>)
P gain(P q) {
    return kernels::lane_packs::max_or_second(q, kernels::lane_packs::broadcast<kernels::lane_packs::lanes_of<P>>(0.0));
}
template <class P>
    requires(!std::is_same_v<P, double> && std::is_same_v<P, kernels::lane_packs::Pack<kernels::lane_packs::lanes_of<P>>>)
P loss(P q) {
    return kernels::lane_packs::min_or_second(q, kernels::lane_packs::broadcast<kernels::lane_packs::lanes_of<P>>(0.0));
}

// c in every lane of a double, a lane vector or a lane pack.
template <class V>
V splat(double c) {
    if constexpr (std::is_same_v<V, double> || std::is_class_v<V>)
        return V(c);
    else
        return kernels::lane_packs::broadcast<kernels::lane_packs::lanes_of<V>>(c);
}

// One step of every RSI path (single series, continuation, each lane), for a
// double, a lane vector or a lane pack: returns 100 * (up / (up + down)), unguarded (NaN
// when both averages are 0).
//
// The averages advance as fma(up, h, max(d, 0) * l) and
// fma(down, h, max(-d, 0) * l) with d = x - prev. The step scales the move
// first, q = d * l, and takes its gain and loss: max(d, 0) * l and gain(q)
// are the same double for every d once l is positive and finite (for d < 0
// both are +0, for d > 0 both are the rounded d * l), and max(-d, 0) * l is
// -loss(q) the same way. They can differ only in the sign of a zero addend,
// which an fma ignores unless up * h is itself -0.0; averages and h of every
// state are +0.0 or more (restored states are checked), so the bits are
// those of the plain formula. Scaling once and the two selects save a
// multiply and two compares per step.
template <class V>
inline V step(V& up, V& down, V& prev, const V& x, const V& h, const V& l) {
    using kernels::lane_packs::fma;  // lane vectors find theirs by argument
    const V q = (x - prev) * l;
    up = fma(up, h, gain(q));
    down = fma(down, h, -loss(q));
    prev = x;
    return splat<V>(100.0) * (up / (up + down));
}

// The steady-state run over n new values: writes n outputs and leaves `s`
// after the last. Shared by every single-series path and the one-lane batches.
void advance(const double* x, double* out, std::size_t n, double h, double l, State& s);

struct IndicatorState {
    State state;
    std::array<double, 2> multipliers{0.0, 0.0};  // (h, l)

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // One output per new value; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state is held to what a computation produces: a pair a
    // period makes (h in [0, 1), never -0.0, then l = 1 - h), averages of
    // positive sign.
    json::state_check::Verdict validate() const;
};

// A period below 1 or NaN is InvalidOptions; a series shorter than p + 1
// (saturating) is NotEnoughData. Outputs: [rsi] of n - p - 1 values.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::rsi
