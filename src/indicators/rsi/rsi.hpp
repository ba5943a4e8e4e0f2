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
#include "core/state_record.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "kernels/smoothing_run.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::rsi {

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
inline std::array<double, 2> multipliers_for(std::uint64_t period) {
    return kernels::smoothing::wilder_multipliers(period);
}

// The halves of a scaled move q: its gain q > 0 ? q : +0 and its loss
// q < 0 ? q : +0 (so a NaN move counts 0 in both). These are exactly the
// x86 max and min instructions with +0 second, never a branch on the sign
// of the move (a random walk mispredicts half of them); on a double as the
// scalar instructions, spelled as builtins so the compiler keeps them. D is
// a double or a lane pack.
template <class D>
inline D gain(D q) {
    namespace lp = kernels::lane_packs;
    if constexpr (std::is_same_v<D, double>) {
#if defined(__SSE2__)
        return __builtin_ia32_maxsd(lp::Pack<2>{q, 0.0}, lp::Pack<2>{0.0, 0.0})[0];
#else
        return q > 0.0 ? q : 0.0;
#endif
    } else {
        return lp::max_or_second(q, lp::splat<D>(0.0));
    }
}
template <class D>
inline D loss(D q) {
    namespace lp = kernels::lane_packs;
    if constexpr (std::is_same_v<D, double>) {
#if defined(__SSE2__)
        return __builtin_ia32_minsd(lp::Pack<2>{q, 0.0}, lp::Pack<2>{0.0, 0.0})[0];
#else
        return q < 0.0 ? q : 0.0;
#endif
    } else {
        return lp::min_or_second(q, lp::splat<D>(0.0));
    }
}

// What a move d adds to the seed's upward and downward totals: maxNum(d, 0)
// and maxNum(-d, 0), so a NaN move counts 0. D is a double or a lane pack
// (the multi-series warm-up pass).
template <class D>
inline void seed_moves(D d, D& up, D& down) {
    namespace lp = kernels::lane_packs;
    up = lp::max_num(d, lp::splat<D>(0.0));
    down = lp::max_num(-d, lp::splat<D>(0.0));
}

// One step of every RSI path (single series, continuation, each lane), for a
// double or a lane pack: returns 100 * (up / (up + down)), unguarded (NaN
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
template <class D>
inline D step(D& up, D& down, D& prev, const D& x, const D& h, const D& l) {
    namespace lp = kernels::lane_packs;
    const D q = (x - prev) * l;
    up = lp::fma(up, h, gain(q));
    down = lp::fma(down, h, -loss(q));
    prev = x;
    return lp::splat<D>(100.0) * (up / (up + down));
}

// The steady-state run over n new values: writes n outputs and leaves `s`
// after the last. Shared by every single-series path and the one-lane batches.
void advance(const double* x, double* out, std::size_t n, double h, double l, State& s);

// The state and the multipliers (h, l).
struct IndicatorState : core::WithMultipliers<State, std::array<double, 2>> {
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
