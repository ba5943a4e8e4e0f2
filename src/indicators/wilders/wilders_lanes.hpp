// Wilder's smoothing over N series or N periods at once on the lane runners.
// A multi-series run sums the seeds of all series together in a warm-up pass
// (`wilders::seeds`), a multi-option run seeds each option set with
// the single-series seed; the steady state runs in lanes, every lane doing
// exactly the single-series step.
#pragma once
#include <array>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/wilders/wilders.hpp"
#include "kernels/seed_pass.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::wilders {

// The seed's sum of one series as a seed of the lanes' warm-up pass.
struct Seed {
    static constexpr std::size_t values = 1, ins = 1;

    template <std::size_t V>
    void read(const double* x, std::size_t i, kernels::lane_packs::Pack<V> (&in)[1]) const {
        in[0] = kernels::lane_packs::load<V>(x + i);
    }
    template <class D>
    void step(D (&v)[1], const D (&in)[1]) const {
        v[0] = seed_step(v[0], in[0]);
    }
};

// The seeds of N series in a warm-up pass: the sum of the first `period`
// values from 0.0, left to right, then divided by the period; bit for bit
// the scalar seed. Needs period >= 1 and `period` values per series
// (internal error).
template <std::size_t N>
std::array<double, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
    ensure(period >= 1, "wilders: seed needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "wilders: seed needs `period` values");
    std::array<const double*, N> from;
    std::array<std::array<double, 1>, N> sum{};
    for (std::size_t k = 0; k < N; ++k) from[k] = series[k].data();
    kernels::lane_packs::seed_series<N>(Seed{}, from, period, sum);
    std::array<double, N> s;
    for (std::size_t k = 0; k < N; ++k) s[k] = sum[k][0] / static_cast<double>(period);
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
