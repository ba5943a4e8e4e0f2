// Population standard deviation of the last `period` values of one series,
// with the window mean as an optional output. Both come from two running
// sums (values and squares) that each step slides by one value; the window is
// never summed again after the warm-up.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "ring_buffer/sliding_window.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::stddev {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


// Smallest deviation reported: a variance that rounding made zero, negative
// or NaN gives this instead of 0 or NaN.
inline constexpr double deviation_floor = 2.220446049250313e-16;

// The running sums of one window. Shared with the indicators that embed a
// window deviation (VOLATILITY, VIDYA, the Bollinger bands).
struct State {
    double sum = 0.0;     // sum of the window's values
    double sum_sq = 0.0;  // sum of their squares

    bool operator==(const State&) const = default;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("sum", &State::sum), json::field("sum_sq", &State::sum_sq));
    }
};

// One window slide: x_new enters, x_old leaves. The difference is rounded
// before it is added; the square of x_new is fused with the rounded, negated
// square of x_old. T is double or a lane pack (same bits per lane).
template <class T>
inline void slide(T& sum, T& sum_sq, const T& x_new, const T& x_old) {
    sum = sum + (x_new - x_old);
    sum_sq = sum_sq + kernels::lane_packs::fma(x_new, x_new, -(x_old * x_old));
}

// Deviation of the window whose sums are given; `mean` receives m * sum.
// The maximum ignores NaN, so a NaN or negative variance gives the floor.
template <class T>
inline T deviation(const T& sum, const T& sum_sq, const T& m, T& mean) {
    namespace lp = kernels::lane_packs;
    mean = m * sum;
    const T var = lp::fma(sum_sq, m, -(mean * mean));
    return lp::max_num(lp::sqrt(var), lp::splat<T>(deviation_floor));
}

// Fused warm-up of the single-series path: sum and sum of squares of
// x[0 .. count - 1], one rounding per value.
State warm_up(const double* x, std::size_t count);

// W independent windows advanced `steps` times: lane k reads its new values
// from enter[k] and the leaving ones from leave[k], and writes deviations to
// dev[k] and, when WithSma, means to sma[k]. W = 1 is the single-series
// kernel. A leaf function: the running sums stay in registers.
template <std::size_t W, bool WithSma>
[[gnu::noinline]] void lanes_step(const std::array<const double*, W>& enter, const std::array<const double*, W>& leave,
                                  const std::array<double*, W>& dev, const std::array<double*, W>& sma,
                                  std::array<double, W>& sum, std::array<double, W>& sum_sq,
                                  const std::array<double, W>& m, std::size_t steps) {
    std::array<double, W> s = sum, q = sum_sq;
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t k = 0; k < W; ++k) {
            slide(s[k], q[k], enter[k][i], leave[k][i]);
            double mean;
            dev[k][i] = deviation(s[k], q[k], m[k], mean);
            if constexpr (WithSma) sma[k][i] = mean;
        }
    }
    sum = s;
    sum_sq = q;
}

// Runs lanes_step with or without the mean output.
template <std::size_t W>
inline void run_lanes(bool with_sma, const std::array<const double*, W>& enter,
                      const std::array<const double*, W>& leave, const std::array<double*, W>& dev,
                      const std::array<double*, W>& sma, std::array<double, W>& sum, std::array<double, W>& sum_sq,
                      const std::array<double, W>& m, std::size_t steps) {
    if (with_sma)
        lanes_step<W, true>(enter, leave, dev, sma, sum, sum_sq, m, steps);
    else
        lanes_step<W, false>(enter, leave, dev, sma, sum, sum_sq, m, steps);
}

// Whether the optional mean output was asked for: the first flag alone decides.
inline bool wants_sma(common::OptionalOutputs sel) { return sel.get(0); }

// 1 / period, the factor of the window's mean and mean square; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last `period` inputs, oldest first
    State state;               // running sums of the window `real` holds
    std::uint64_t period = 0;
    double multiplier = 0.0;   // 1 / period

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("state", &IndicatorState::state),
                               json::field("period", &IndicatorState::period),
                               json::field("multiplier", &IndicatorState::multiplier));
    }

    // The state after a run over `series`: a copy of its last `period`
    // values with the given sums. A series shorter than the period is an
    // internal error.
    static IndicatorState create(std::span<const double> series, std::uint64_t period, double sum, double sum_sq,
                                 double multiplier);

    // Continues the series: one deviation (and mean, when asked for) per new
    // value. No new values is NotEnoughData; a state whose window does not
    // match its period is InvalidIndicatorState; both leave it unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Refuses a restored state that a continuation could not use.
    json::state_check::Verdict validate() const;
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::stddev
