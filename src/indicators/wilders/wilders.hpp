// Wilder's smoothing: exponential smoothing with factor 1/period, seeded with
// the mean of the first `period` values. n inputs give n - period outputs; the
// first belongs to input position `period`.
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

namespace kelvox::indicators::wilders {

// One period of at least 1 (a NaN period fails: it would truncate to 0 and
// divide the seed by zero); the shortest series is the period plus one.
struct Options : options::Period<1> {};

// (m, h) = ((p - 1) / p, 1 - m), h formed by the subtraction.
inline std::array<double, 2> multipliers_for(std::uint64_t period) {
    return kernels::smoothing::wilder_multipliers(period);
}

// One smoothing step: fma(prev, m, h * x), the product h * x rounded first.
// D is double, or a lane pack advancing several series at once.
template <class D>
inline D step(D prev, D m, D h, D x) {
    const D hx = h * x;
    return kernels::lane_packs::fma(prev, m, hx);
}

// One value added to the seed's sum, from 0.0 left to right. D is double or
// a lane pack (the multi-series warm-up pass).
template <class D>
inline D seed_step(D sum, D x) {
    return sum + x;
}

// The seed (the left-to-right sum of the first min(len, period) values divided
// by period) and the multiplier pair. Tests nothing: callers have checked that
// period >= 1 and that the series holds more than `period` values.
std::pair<double, std::array<double, 2>> init_state(common::Slice series, std::uint64_t period);

// The steady-state run shared by the single-series paths:
// run(x, out, n, m, h, w) smooths x[0 .. n) from `w`, writes one value per
// input and returns the last.
inline constexpr auto& run = kernels::smoothing::run<step<double>>;

struct IndicatorState {
    std::array<double, 2> multipliers{0.0, 0.0};  // (m, h)
    double wilders = 0.0;                             // the last smoothed value

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("wilders", &IndicatorState::wilders));
    }

    // One output per new value; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // The continuation reads no window; the multipliers must be a pair a
    // period makes (m in [0, 1), then 1 - m).
    json::state_check::Verdict validate() const { return json::state_check::check_wilder_pair(multipliers, "multipliers"); }
};

// Wilder's smoothing as a one-stage smoothing (kernels/smoothing_run.hpp).
struct Smoothing {
    using Options = wilders::Options;
    using State = IndicatorState;

    static std::array<double, 2> multipliers(std::uint64_t period) { return multipliers_for(period); }
    template <class D>
    static D step(D prev, D m, D h, D x) {
        return wilders::step(prev, m, h, x);
    }
    static double warm_up(common::Slice x, std::uint64_t period) { return init_state(x, period).first; }
};

// A period below 1 or NaN is InvalidOptions; a series shorter than p + 1
// (saturating, so a huge period never wraps) is NotEnoughData.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::wilders
