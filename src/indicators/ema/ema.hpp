// Exponential moving average of one series, alpha = 2 / (period + 1), seeded
// with the first value. n inputs give n - period outputs; the first belongs
// to input position `period`.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "math/period.hpp"
#include "core/types.hpp"
#include "kernels/packs.hpp"
#include "kernels/smoothing_run.hpp"

namespace kelvox::indicators::ema {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
};

// (alpha, 1 - alpha) for a truncated period p >= 1.
inline std::array<double, 2> multipliers_for(std::uint64_t period) {
    return kernels::smoothing::ema_multipliers(period);
}

// One smoothing step: fma(prev, 1 - alpha, alpha * x), the product alpha * x
// rounded first. Every path (warm-up, steady state, continuation, lanes)
// uses it: D is double or a lane pack advancing several series at once.
template <class D>
inline D step(D prev, D alpha, D beta, D x) {
    return kernels::smoothing::ema_step(prev, alpha, beta, x);
}

// The first stage of a cascade run over one series: smooths x[0 .. n) from
// e1 and hands each position's value to `rest(i, value)` one position later
// in program order, returning the last value. The processor issues the
// oldest ready operation first, so the later stages' work queued ahead of
// this chain's next multiply-add, on which every later position waits,
// would delay it; behind it, it fills the gaps (the same operations on the
// same values). Call it from a `[[gnu::noinline]]` leaf, so the running
// values stay in registers.
template <class Rest>
inline double smooth_ahead(const double* x, std::size_t n, double e1, double alpha, double beta, Rest&& rest) {
    if (n == 0) return e1;
    e1 = step(e1, alpha, beta, x[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const double prev = e1;
        e1 = step(e1, alpha, beta, x[i]);
        rest(i - 1, prev);
    }
    rest(n - 1, e1);
    return e1;
}

// The saved state of a cascade of EMAs (DEMA, TEMA, TRIX): its running
// values and the multiplier pair (the period is not kept). C is the
// cascade's continuation:
//   static constexpr std::size_t optional;   // optional outputs
//   // Steps over x[0 .. n) from `state`, writing out[0] and each optional
//   // output that is not empty (all of n values).
//   static void run(const double* x, std::size_t n, Lane& state, common::Outputs& out,
//                   const std::array<double, 2>& multipliers);
template <class Lane, class C>
struct CascadeState {
    Lane state;
    std::array<double, 2> multipliers{0.0, 0.0};  // (alpha, 1 - alpha)

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &CascadeState::state),
                               json::field("multipliers", &CascadeState::multipliers));
    }
    // No window, no index: any running values continue; the multipliers
    // must be a pair a period makes (alpha in (0, 1], then 1 - alpha).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return json::state_check::check_smoothing_pair(multipliers, "multipliers");
    }

    // One value per new input in the first output and in each selected
    // optional one; an empty slice is NotEnoughData with the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {}) {
        const common::Slice x = inputs[0];
        if (x.empty()) return IndicatorError::NotEnoughData;
        const std::size_t k = x.size();
        static_assert(C::optional >= 1 && C::optional <= 3);
        common::Outputs out = C::optional == 1   ? common::allocate_outputs({k}, sel, {k})
                              : C::optional == 2 ? common::allocate_outputs({k}, sel, {k, k})
                                                 : common::allocate_outputs({k}, sel, {k, k, k});
        C::run(x.data(), k, state, out, multipliers);
        return out;
    }
};

// The stage of a cascade of EMAs (DEMA, TEMA): its multipliers and its step,
// for the shared cascade lane kernel.
struct CascadeStage {
    static std::array<double, 2> multipliers(std::uint64_t p) { return multipliers_for(p); }
    template <class P>
    static P step(P prev, P alpha, P beta, P x) {
        return ema::step(prev, alpha, beta, x);
    }
};

struct IndicatorState {
    std::array<double, 2> multipliers{0.0, 0.0};  // (alpha, 1 - alpha)
    double ema = 0.0;                             // the last smoothed value

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("ema", &IndicatorState::ema));
    }

    // One output per new value; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // The continuation reads no window; the multipliers must be a pair a
    // period makes (alpha in (0, 1], then 1 - alpha).
    json::state_check::Verdict validate() const { return json::state_check::check_smoothing_pair(multipliers, "multipliers"); }
};

// The steady-state run shared by every single-series path:
// run(x, out, n, alpha, beta, e) smooths x[0 .. n) from `e`, writes one value
// per input and returns the last.
inline constexpr auto& run = kernels::smoothing::run<step<double>>;

// EMA as a one-stage smoothing (kernels/smoothing_run.hpp).
struct Smoothing {
    using Options = ema::Options;
    using State = IndicatorState;

    static kernels::smoothing::Multipliers multipliers(std::uint64_t period) { return multipliers_for(period); }
    template <class D>
    static D step(D prev, D alpha, D beta, D x) {
        return ema::step(prev, alpha, beta, x);
    }
    static double warm_up(common::Slice x, std::uint64_t period) {
        const auto [alpha, beta] = multipliers_for(period);
        return kernels::smoothing::ema_warm_up(x, period, alpha, beta);
    }
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ema
