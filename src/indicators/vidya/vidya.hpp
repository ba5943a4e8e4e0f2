// The variable index dynamic average of one series: an exponential average
// whose factor is alpha times the ratio of the deviation of the last s
// inputs to the deviation of the last p inputs (s < p), so it follows the
// series faster while recent volatility is high against the longer-term one.
// Each window keeps a running sum and sum of squares (STDDEV's record),
// slid by one value per step; the deviations are floored as STDDEV floors
// them. The first value is a seed at input p - 1; the window means and
// deviations are optional outputs.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/stddev/stddev.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::vidya {

// 1 / period, the factor of a window's mean and mean square; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// Running values: the two windows' sums and the last average.
struct State {
    stddev::State short_state;  // the last s inputs
    stddev::State long_state;   // the last p inputs
    double prev_vidya = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_state", &State::short_state),
                               json::field("long_state", &State::long_state),
                               json::field("prev_vidya", &State::prev_vidya));
    }

    // The warm-up over x[0] .. x[p - 1] in plain arithmetic (every operation
    // rounded on its own, deviations unfloored): writes vidya_out[0], the
    // seed, and short_sma / short_stddev at input indices s .. p - 1 (slots
    // 0 .. p - s - 1) where those are not empty. Needs 1 <= s <= p, p >= 2
    // and p values (internal error otherwise).
    static State init_state(std::uint64_t s, std::uint64_t p, common::Slice real, std::span<double> vidya_out,
                            std::span<double> short_sma, std::span<double> short_stddev, double alpha);
};

// The output windows of a steady-state run: vidya always, the others null
// when not requested.
struct Windows {
    double* vidya = nullptr;
    double* short_sma = nullptr;
    double* long_sma = nullptr;
    double* short_stddev = nullptr;
    double* long_stddev = nullptr;

    bool any_optional() const { return short_sma || long_sma || short_stddev || long_stddev; }
};

// The working options of one run.
struct Params {
    double short_multiplier = 0.0;  // 1 / s
    double long_multiplier = 0.0;   // 1 / p
    std::uint64_t short_period = 0;
    std::uint64_t long_period = 0;
    double alpha = 0.0;
};

// The pieces of one steady step, on a double or lane by lane on packs. The
// windows slide first (x enters, xs leaves the short one, xl the long one:
// their moves added to the sums); the floored deviations and means and the
// factor alpha * (sd_s / sd_l) need no previous average, so the
// single-series run forms them ahead in packs; the average then moves by
// the factor, fused.
template <class P>
inline void slide(P& s_sum, P& s_sq, P& l_sum, P& l_sq, P s_move, P s_move_sq, P l_move, P l_move_sq) {
    namespace lp = kernels::lane_packs;
    s_sum = lp::add_first(s_sum, s_move);
    s_sq = s_sq + s_move_sq;
    l_sum = lp::add_first(l_sum, l_move);
    l_sq = l_sq + l_move_sq;
}
template <class P>
inline P factor(P s_sum, P s_sq, P l_sum, P l_sq, P ms, P ml, P alpha, P& mean_s, P& sd_s, P& mean_l, P& sd_l) {
    namespace lp = kernels::lane_packs;
    const P floor = lp::splat<P>(stddev::deviation_floor);
    mean_s = ms * s_sum;
    sd_s = lp::max_or_second(lp::sqrt(lp::fma(s_sq, ms, -(mean_s * mean_s))), floor);
    mean_l = ml * l_sum;
    sd_l = lp::max_or_second(lp::sqrt(lp::fma(l_sq, ml, -(mean_l * mean_l))), floor);
    return alpha * (sd_s / sd_l);
}
template <class P>
inline P follow(P v, P x, P k) {
    return kernels::lane_packs::fma(x - v, k, v);
}

// One whole steady step: the pieces in order. Returns the new average.
template <class P>
inline P step(P& s_sum, P& s_sq, P& l_sum, P& l_sq, P v, P x, P s_move, P s_move_sq, P l_move, P l_move_sq, P ms,
              P ml, P alpha, P& mean_s, P& sd_s, P& mean_l, P& sd_l) {
    slide(s_sum, s_sq, l_sum, l_sq, s_move, s_move_sq, l_move, l_move_sq);
    return follow(v, x, factor(s_sum, s_sq, l_sum, l_sq, ms, ml, alpha, mean_s, sd_s, mean_l, sd_l));
}

// The moves of a window as `in` enters and `out` leaves: the difference, and
// the fused square of `in` less the rounded square of `out`.
template <class P>
inline void moves(P in, P out, P& move, P& move_sq) {
    namespace lp = kernels::lane_packs;
    move = in - out;
    move_sq = lp::fma(in, in, -(out * out));
}

// The steady state over x[p] .. x[n - 1] (x[0] .. x[p - 1] the history):
// writes value t - p of each window that is not null and advances `st`.
void cycle(const double* x, std::size_t n, const Params& p, State& st, const Windows& out);

// Whether optional output k was asked for.
inline bool wants(common::OptionalOutputs sel, std::size_t k) { return sel.get(k); }

struct IndicatorState {
    State state;
    ring_buffer::SlidingWindow real;  // the last p inputs, oldest first
    std::pair<std::uint64_t, std::uint64_t> periods;
    std::pair<double, double> multipliers;
    double alpha = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state), json::field("real", &IndicatorState::real),
                               json::field("periods", &IndicatorState::periods),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("alpha", &IndicatorState::alpha));
    }

    // The state after a run over `real`: a copy of its last p values
    // (internal error when the series is shorter).
    static IndicatorState create(common::Slice real, const State& st, const Params& p);

    Params params() const { return Params{multipliers.first, multipliers.second, periods.first, periods.second, alpha}; }

    // One value of each requested output per new value, with the stored
    // periods, multipliers and alpha. An empty slice is NotEnoughData, a
    // window that does not match the long period InvalidIndicatorState; both
    // leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // 1 <= s <= p, a window of exactly p values, the multipliers of the two
    // periods and alpha in (0, 1).
    json::state_check::Verdict validate() const;
};

// The outputs of a run over n values, sized (unrequested ones empty):
// vidya n - p + 1, short ones n - s, long ones n - p.
common::Outputs allocate(std::size_t n, const Params& p, common::OptionalOutputs sel);

// Short period, long period, alpha. The tests, in their order: alpha
// strictly between 0 and 1, short period at least 1, long period above it,
// and a long period that still holds two values once truncated (the seed
// reads x[p - 2] and x[p - 1]); NaN fails each. The shortest series is the
// truncated long period; min_data reads the long period alone.
struct Options {
    static constexpr std::size_t count = 3;
    using Params = vidya::Params;
    static bool valid(std::span<const double> o);
    static Params parse(std::span<const double> o);
    static std::uint64_t min_len(const Params& p) { return p.long_period; }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[1])); }
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::vidya
