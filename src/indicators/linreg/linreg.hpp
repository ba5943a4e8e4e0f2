// Least-squares line through the last `period` values of one series, kept as
// running sums. LINREG reports the line at the newest point, TSF (its own
// module, on these states) one step further ahead, FOSC (embedding the sums)
// the newest value against the previous step's forecast.
//
// The first value of a series is never read: the first window is inputs 1
// to p, so n inputs give n - p values, the first belonging to input p.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::linreg {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {};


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

    // The constants of period p, (sum_x, per): the sums of x and x^2 over
    // x = 1 .. p - 1 from 0.0 in ascending order, then p and p^2 added.
    // Period 1 gives per = 1 / 0 = +inf (every fit NaN). O(p).
    static std::array<double, 2> constants(std::uint64_t period);

    // The sums over values[0 .. p - 2] (inputs 1 to p - 1 of a series), from
    // 0.0 in ascending order, and the constants of period p.
    static State seed(const double* values, std::uint64_t period);

    // sum_x and per must be the constants of `period`, bit for bit (the
    // running sums are taken as stored). The caller has checked that the
    // state's window holds period - 1 values, which bounds the work.
    json::state_check::Verdict validate(std::uint64_t period) const;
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

// The fit of one window from the sums with the new value in (s_y, s_xy). D
// is double or a lane pack. The lane step fuses the slope's numerator and
// the intercept's (the lane paths' own rounding), so lanes differ from the
// single-series fit in the last bits.
template <class D>
struct Fit {
    D slope, intercept;
};
// The single-series fit: every product and difference rounded on its own,
// the intercept a true division.
template <class D>
inline Fit<D> single_fit(D s_y, D s_xy, D n, D sum_x, D per) {
    const D b = per * ((s_xy * n) - (sum_x * s_y));
    return {b, (s_y - sum_x * b) / n};
}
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

namespace chunked {

namespace lp = kernels::lane_packs;

// The single-series loops (LINREG's, TSF's and FOSC's) run in two passes
// over chunks of steps: the chain of the two sums alone (the new value in:
// s_y, s_xy; then the slide), its values kept in scratch rows, then the fits
// of the whole chunk in packs of consecutive steps. Same operations on the same values as one loop of
// whole steps, so the same bits; the chain no longer waits behind the fit's
// division and products, and the fit runs several steps per instruction.
inline constexpr std::size_t chunk = 128;

// The chain over `m` steps from leave[0] (leaving) and enter[0] (new).
[[gnu::always_inline]] inline void enter_chunk(const double* enter, const double* leave, std::size_t m, double n,
                                               double& sum_y, double& sum_xy, double* sy, double* sxy) {
    double y_sum = sum_y, xy_sum = sum_xy;
    for (std::size_t j = 0; j < m; ++j) {
        const double y = enter[j];
        const double s_y = y_sum + y;
        const double s_xy = xy_sum + y * n;
        sy[j] = s_y;
        sxy[j] = s_xy;
        xy_sum = s_xy - s_y;
        y_sum = s_y - leave[j];
    }
    sum_y = y_sum;
    sum_xy = xy_sum;
}

// The constants of a period's fit, as packs of V.
template <std::size_t V>
struct FitConstants {
    lp::Pack<V> n, n1, sum_x, per;
    FitConstants(double n_, double n1_, double sum_x_, double per_)
        : n(lp::broadcast<V>(n_)), n1(lp::broadcast<V>(n1_)), sum_x(lp::broadcast<V>(sum_x_)),
          per(lp::broadcast<V>(per_)) {}
};

// The fits of steps [j, j + V) of a chunk, written at out + j.
template <std::size_t V, bool Tsf, bool Line, bool Slope, bool Intercept>
[[gnu::always_inline]] inline void fit_steps(const double* sy, const double* sxy, std::size_t j,
                                             const FitConstants<V>& c, const Sinks& out) {
    const Fit<lp::Pack<V>> f = single_fit(lp::load<V>(sy + j), lp::load<V>(sxy + j), c.n, c.sum_x, c.per);
    if constexpr (Tsf) lp::store<V>(out.tsf + j, lp::fma(f.slope, c.n1, f.intercept));
    if constexpr (Line) lp::store<V>(out.linreg + j, f.slope * c.n + f.intercept);
    if constexpr (Slope) lp::store<V>(out.slope + j, f.slope);
    if constexpr (Intercept) lp::store<V>(out.intercept + j, f.intercept);
}

// The fits of a chunk's `m` steps, in packs and then one by one.
template <bool Tsf, bool Line, bool Slope, bool Intercept>
[[gnu::always_inline]] inline void fit_chunk(const double* sy, const double* sxy, std::size_t m, double n, double n1,
                                             double sum_x, double per, const Sinks& at) {
    constexpr std::size_t V = lp::native_width;
    const FitConstants<V> packed(n, n1, sum_x, per);
    const FitConstants<1> single(n, n1, sum_x, per);
    std::size_t j = 0;
    for (; j + V <= m; j += V) fit_steps<V, Tsf, Line, Slope, Intercept>(sy, sxy, j, packed, at);
    for (; j < m; ++j) fit_steps<1, Tsf, Line, Slope, Intercept>(sy, sxy, j, single, at);
}

}  // namespace chunked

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

    // A restored state continues only with period >= 1, exactly p - 1
    // values in `real` and the period's constants in `state`; the running
    // sums are taken as stored.
    json::state_check::Verdict validate() const;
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


}  // namespace kelvox::indicators::linreg
