// EMA of one period over N series at once. Each series is seeded with the
// single-series warm-up; the steady state runs in lanes on the lane scheduler,
// every lane doing exactly the single-series step, so each series gets the
// values a single-series call gives, whatever batches it passes through.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/ema/ema.hpp"
#include "lanes/road_train.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::ema {

namespace rt = simd_indicators::road_train;

// Lane traits of EMA for the shared smoothing paths.
struct Traits {
    using State = indicators::ema::IndicatorState;
    static double step(double prev, double alpha, double beta, double x) {
        return indicators::ema::step(prev, alpha, beta, x);
    }
    static std::array<double, 2> multipliers(std::uint64_t p) { return indicators::ema::multipliers_for(p); }
    template <std::size_t N>
    static std::array<double, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period);
    static State state(const std::array<double, 2>& m, double value) { return State{m, value}; }
};

// The driver of the multi-series run: one (alpha, 1 - alpha) for all lanes.
using EmaDriver = simd_indicators::smoothing::SeriesDriver<Traits>;

// The warm-up values of L series (lane k from series k) and the multipliers.
template <std::size_t L>
struct Seeds {
    std::array<double, L> values;
    double alpha;
    double beta;
};

// The single-series warm-up of L series at once: x_k[0], then the fused steps
// over x_k[1 .. period), in lanes, bit for bit the scalar warm-up. The caller
// guarantees period >= 1 and at least `period` values in every series (an
// internal error otherwise).
template <std::size_t L>
Seeds<L> init_state(const std::array<common::Slice, L>& series, std::uint64_t period) {
    ensure(period >= 1, "ema: warm-up needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "ema: warm-up needs `period` values");
    const auto [alpha, beta] = indicators::ema::multipliers_for(period);
    const math::LaneVector<L> a(alpha), b(beta);
    math::LaneVector<L> e, x;
    for (std::size_t k = 0; k < L; ++k) e[k] = series[k][0];
    for (std::size_t t = 1; t < period; ++t) {
        for (std::size_t k = 0; k < L; ++k) x[k] = series[k][t];
        e = math::fma(e, b, a * x);
    }
    Seeds<L> s{{}, alpha, beta};
    for (std::size_t k = 0; k < L; ++k) s.values[k] = e[k];
    return s;
}

template <std::size_t N>
std::array<double, N> Traits::seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
    return init_state<N>(series, period).values;
}

// Outputs per series: [ema] of n_i - period values; states in the caller's
// order. Lengths are tested before the period; a NaN period is refused like
// one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::ema::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    return simd_indicators::smoothing::by_assets<Traits, N>(assets, options);
}

}  // namespace kelvox::indicators::by_asset::ema
