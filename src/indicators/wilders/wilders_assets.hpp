// Wilder's smoothing of one period over N series at once: seeds summed in
// lanes in each series' left-to-right order, then the steady state in lanes
// on the lane scheduler, every lane doing exactly the single-series step.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "lanes/road_train.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::wilders {

namespace rt = simd_indicators::road_train;

struct Traits;

// The driver of the multi-series run: one multiplier pair (m, h) for all lanes.
using WildersDriver = simd_indicators::smoothing::SeriesDriver<Traits>;

// The seeds of N series in lanes: the sum of the first `period` values from
// 0.0, left to right, then divided by the period; bit for bit the scalar
// seed. Needs period >= 1 and `period` values per series (internal error).
template <std::size_t N>
std::array<double, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
    ensure(period >= 1, "wilders: seed needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "wilders: seed needs `period` values");
    math::LaneVector<N> sum(0.0), x;
    for (std::size_t t = 0; t < period; ++t) {
        for (std::size_t k = 0; k < N; ++k) x[k] = series[k][t];
        sum = sum + x;
    }
    sum = sum / math::LaneVector<N>(static_cast<double>(period));
    std::array<double, N> s;
    for (std::size_t k = 0; k < N; ++k) s[k] = sum[k];
    return s;
}

// Lane traits of Wilder's smoothing for the shared smoothing paths.
struct Traits {
    using State = indicators::wilders::IndicatorState;
    static double step(double prev, double m, double h, double x) { return indicators::wilders::step(prev, m, h, x); }
    static std::array<double, 2> multipliers(std::uint64_t p) { return indicators::wilders::multipliers_for(p); }
    static double warm_up(common::Slice x, std::uint64_t p, const std::array<double, 2>&) {
        return indicators::wilders::init_state(x, p).first;
    }
    template <std::size_t N>
    static std::array<double, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
        return wilders::seeds<N>(series, period);
    }
    static State state(const std::array<double, 2>& m, double value) { return State{m, value}; }
};

// Outputs per series: [wilders] of n_i - period values; states in the
// caller's order. Lengths are tested before the period (saturating, so a huge
// period is NotEnoughData); a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::wilders::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    return simd_indicators::smoothing::by_assets<Traits, N>(assets, options);
}

}  // namespace kelvox::indicators::by_asset::wilders
