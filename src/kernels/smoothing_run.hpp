// The single-series side of the exponential smoothings: the EMA's multiplier
// pair, step and warm-up, written once for every indicator that smooths with
// them (EMA and its cascades, ZLEMA, Elder-ray, the EMA-difference
// oscillators), Wilder's multiplier pair (Wilder's smoothing, RSI), and the
// steady run of the one-stage smoothings (EMA, Wilder's). Their lane kernels
// (smoothings.hpp) do the same steps over several series at once.
// Kept apart from the lane runner: the single-series headers include it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "kernels/packs.hpp"

namespace kelvox::kernels::smoothing {

using Multipliers = std::array<double, 2>;

// (alpha, 1 - alpha), alpha = 2 / (period + 1), for a truncated period >= 1.
inline Multipliers ema_multipliers(std::uint64_t period) {
    const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
    return {alpha, 1.0 - alpha};
}

// One EMA step: fma(prev, 1 - alpha, alpha * x), the product alpha * x
// rounded first. D is double or a lane pack.
template <class D>
inline D ema_step(D prev, D alpha, D beta, D x) {
    const D ax = alpha * x;
    return lane_packs::fma(prev, beta, ax);
}

// The EMA after x[0 .. period): x[0], then the steps over the rest. The
// series must hold at least `period` values (internal error otherwise).
inline double ema_warm_up(common::Slice x, std::uint64_t period, double alpha, double beta) {
    ensure(period >= 1 && period <= x.size(), "ema: warm-up needs `period` values");
    double e = x[0];
    for (std::size_t i = 1; i < period; ++i) e = ema_step(e, alpha, beta, x[i]);
    return e;
}

// (m, h) = ((p - 1) / p, 1 - m), Wilder's pair for a truncated period p >= 1:
// m weighs the previous value, h the new one. h is formed by the
// subtraction, not as 1/p: the two can differ in the last bit (p = 5 gives
// h = 0.19999999999999996).
inline Multipliers wilder_multipliers(std::uint64_t period) {
    const double m = static_cast<double>(period - 1) / static_cast<double>(period);
    return {m, 1.0 - m};
}

// Smooths x[0 .. n) from `value` with `Step(prev, m0, m1, x)`, writes one
// value per input and returns the last. A leaf function, so the running value
// stays in a vector register: nothing in the loop has to survive a call.
template <double (*Step)(double, double, double, double)>
[[gnu::noinline]] double run(const double* x, double* out, std::size_t n, double m0, double m1, double value) {
    for (std::size_t i = 0; i < n; ++i) {
        value = Step(value, m0, m1, x[i]);
        out[i] = value;
    }
    return value;
}

// The outputs of a one-stage smoothing over x[from ..): one value per
// position, smoothed from `value`, which is left at the last.
template <double (*Step)(double, double, double, double)>
common::Outputs steady(common::Slice x, std::size_t from, const Multipliers& m, double& value) {
    common::Vec out(x.size() - from);
    value = run<Step>(x.data() + from, out.data(), x.size() - from, m[0], m[1], value);
    common::Outputs outputs;
    outputs.push_back(std::move(out));
    return outputs;
}

// The continuation of a one-stage smoothing: one output per new value; no
// new value is NotEnoughData (`value` unchanged).
template <double (*Step)(double, double, double, double)>
Result<common::Outputs> continue_run(const common::Inputs<1>& inputs, const Multipliers& m, double& value) {
    if (inputs[0].empty()) return IndicatorError::NotEnoughData;
    return steady<Step>(inputs[0], 0, m, value);
}

// A one-stage smoothing describes itself (its lane spec, smoothings.hpp,
// adds the warm-up of several series at once):
//   using Options;                 // its option facts (core/options.hpp)
//   using State;                   // the returned state, {multipliers, value}
//   static Multipliers multipliers(std::uint64_t period);   // for a period >= 1
//   template <class D> static D step(D prev, D m0, D m1, D x);
//   static double warm_up(common::Slice x, std::uint64_t period);
//                                  // the value after the first `period` values
//
// Its computation: the options and the length tested, the warm-up, then one
// output per value after the first `period`.
template <class T>
Result<std::pair<common::Outputs, typename T::State>> compute(const common::Inputs<1>& inputs,
                                                              std::span<const double> options) {
    const auto checked = kelvox::options::check<typename T::Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const Multipliers m = T::multipliers(p);
    double value = T::warm_up(inputs[0], p);
    common::Outputs outputs = steady<T::template step<double>>(inputs[0], p, m, value);
    return std::pair{std::move(outputs), typename T::State{m, value}};
}

}  // namespace kelvox::kernels::smoothing
