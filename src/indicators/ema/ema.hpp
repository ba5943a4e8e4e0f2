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
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "math/period.hpp"
#include "core/types.hpp"
#include "kernels/packs.hpp"
#include "kernels/smoothing_run.hpp"

namespace kelvox::indicators::ema {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// (alpha, 1 - alpha) for a truncated period p >= 1.
inline std::array<double, 2> multipliers_for(std::uint64_t period) {
    const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
    return {alpha, 1.0 - alpha};
}

// One smoothing step: fma(prev, 1 - alpha, alpha * x), the product alpha * x
// rounded first. Every path (warm-up, steady state, continuation, lanes)
// uses it: D is double, or a lane pack advancing several series at once.
template <class D>
inline D step(D prev, D alpha, D beta, D x) {
    const D ax = alpha * x;
    return kernels::lane_packs::fma(prev, beta, ax);
}

// The first stage of a cascade run over one series: smooths x[0 .. n) from
// e1 and hands each position's value to `rest(i, value)` one position later
// in program order, returning the last value. The processor issues the
// oldest ready operation first, so the later stages' work queued ahead of
// this chain's next multiply-add, on which every later position waits,
// would delay it; behind it, it fills the gaps (DEMA and TEMA over 1e6
// points: 15% faster, the same operations on the same values). Call it from
// a `[[gnu::noinline]]` leaf, so the running values stay in registers.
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

// The smoothed value after positions 0 .. period - 1 (x[0], then the fused
// steps); the single-series and lane paths all start from it.
// The series must hold at least `period` values (internal error otherwise).
double warm_up(common::Slice x, std::uint64_t period, double alpha, double beta);

// The steady-state run shared by every single-series path:
// run(x, out, n, alpha, beta, e) smooths x[0 .. n) from `e`, writes one value
// per input and returns the last.
inline constexpr auto& run = kernels::smoothing::run<step<double>>;

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::ema
