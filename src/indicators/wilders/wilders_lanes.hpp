// Wilder's smoothing over N series or N periods at once on the lane runners.
// A multi-series run sums the seeds of all series together in lanes
// (`wilders::seeds`), a multi-option run seeds each option set with
// the single-series seed; the steady state runs in lanes, every lane doing
// exactly the single-series step.
#pragma once
#include <array>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/wilders/wilders.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::wilders {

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

// Wilder's lanes: the lane state is the smoothed value.
struct LaneSmoothing : Smoothing {
    template <std::size_t N>
    static std::array<double, N> warm_ups(const std::array<common::Slice, N>& series, std::uint64_t period) {
        return seeds<N>(series, period);
    }
};

struct WildersDriver : kernels::smoothing::Driver<LaneSmoothing> {};

}  // namespace kelvox::indicators::wilders

KELVOX_LANE_ENTRY_POINTS(wilders, ::kelvox::indicators::wilders::WildersDriver)
