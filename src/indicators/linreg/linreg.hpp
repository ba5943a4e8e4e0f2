// Least-squares line through the last `period` values of one series, kept as
// running sums. LINREG reports the line at the newest point, TSF (its own
// module, on these states) one step further ahead, FOSC (embedding the sums)
// the newest value against the previous step's forecast.
//
// The first value of a series is never read: the first window is inputs 1
// to p, so n inputs give n - p values, the first belonging to input p.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::linreg {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// The running fit. Between steps the sums describe the p - 1 newest values,
// oldest at x = 1; a step adds the new value at x = p, fits, and slides.
struct State {
    double sum_x = 0.0;   // sum of x over 1..p; fixed by the period
    double sum_y = 0.0;   // sum of the p - 1 newest values
    double sum_xy = 0.0;  // their sum weighted x = 1..p - 1, oldest first
    double per = 0.0;     // 1 / (p * sum x^2 - (sum x)^2); fixed by the period

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("sum_x", &State::sum_x), json::field("sum_y", &State::sum_y),
                               json::field("sum_xy", &State::sum_xy), json::field("per", &State::per));
    }

    // The sums over values[0 .. p - 2] (inputs 1 to p - 1 of a series) and the
    // constants of period p, from 0.0 in ascending order. Period 1 gives
    // per = 1 / 0 = +inf (every fit NaN).
    static State seed(const double* values, std::uint64_t period);
};

// Where the single-series step writes; null for an output not produced.
struct Sinks {
    double* tsf = nullptr;
    double* linreg = nullptr;
    double* slope = nullptr;
    double* intercept = nullptr;
};

// The steady-state loop of the single-series paths: values[0] is the oldest
// value of the first window and `st` holds the sums over values[0 .. p - 2].
// Step j takes values[j + p - 1] as the new value and drops values[j]; it
// writes element j of every non-null sink. Every operation is rounded on its
// own except the forecast tsf = fma(b, p + 1, a). Returns the slid sums.
State cycle(const double* values, std::size_t steps, std::uint64_t period, State st, const Sinks& out);

// The lane step's fit from the sums with the new value in (s_y, s_xy): the
// slope's numerator and the intercept's fused, as the lane paths specify
// (they therefore differ from the single-series fit in the last bits). D is
// double or a lane pack.
template <class D>
struct Fit {
    D slope, intercept;
};
template <class D>
inline Fit<D> lane_fit(D s_y, D s_xy, D n, D sum_x, D per) {
    namespace lp = kernels::lane_packs;
    const D t = n * s_xy;
    const D b = per * lp::fma(-sum_x, s_y, t);
    return {b, lp::fma(-b, sum_x, s_y) / n};
}
// The lane step's chain: the new value enters (s_y, s_xy = fma(x, n, sum_xy)),
// and after the fit the window slides: sum_xy = s_xy - s_y, sum_y = s_y - o.
template <class D>
inline void lane_enter(D sum_y, D sum_xy, D x, D n, D& s_y, D& s_xy) {
    s_y = sum_y + x;
    s_xy = kernels::lane_packs::fma(x, n, sum_xy);
}

// Which value a module reports first: LINREG's line at the newest point or
// TSF's forecast. Both keep the same state.
enum class Main { Linreg, Tsf };

template <Main M>
struct FitState {
    State state;
    ring_buffer::SlidingWindow real;  // the last p - 1 inputs, oldest first
    std::uint64_t period = 0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &FitState::state), json::field("real", &FitState::real),
                               json::field("period", &FitState::period));
    }

    // The state of a finished run: `st` and a copy of the series' last p - 1
    // values (the series must hold that many).
    static FitState create(const State& st, std::span<const double> series, std::uint64_t period);

    // Continues the series, one value per new input in each output (LINREG:
    // [linreg, linregslope, linregintercept]; TSF: [tsf, linreg,
    // linregslope, linregintercept]; unselected optional ones empty). An
    // empty slice is NotEnoughData and leaves the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 1 and exactly p - 1
    // values in `real`; the sums are taken as stored.
    state_check::Verdict validate() const;
};

using IndicatorState = FitState<Main::Linreg>;

// The outputs of one computation for `M`, sized: n values each, the
// unselected optional ones empty, with the sinks pointing at them.
common::Outputs fit_outputs(Main m, std::size_t n, common::OptionalOutputs sel, Sinks& sinks);

// The single-series computation of LINREG or TSF: option test, length test,
// seed, loop, state.
template <Main M>
Result<std::pair<common::Outputs, FitState<M>>> compute(const common::Inputs<1>& inputs,
                                                        std::span<const double> options, common::OptionalOutputs sel);

// Outputs [linreg, linregslope, linregintercept].
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::linreg
