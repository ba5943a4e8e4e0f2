// Wilder's smoothing over N series or N periods at once on the lane runners.
// A multi-series run sums the seeds of all series together in lanes
// (`wilders::seeds`), a multi-option run seeds each option set with
// the single-series seed; the steady state runs in lanes, every lane doing
// exactly the single-series step.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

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

}  // namespace kelvox::indicators::wilders

namespace kelvox::indicators::wilders {

// The lane description of Wilder's smoothing: the lane state is the smoothed
// value.
struct WildersDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = double;
    using Params = kernels::smoothing::Params;

    template <class D>
    static D step(D prev, D m, D h, D x) {
        return wilders::step(prev, m, h, x);
    }

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? multipliers_for(p) : kernels::smoothing::Multipliers{}};
    }
    // Saturating, so a huge period is NotEnoughData.
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return kernels::smoothing::seed(in[0], p, init_state(in[0], p.period).first);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const std::array<double, N> values = wilders::seeds<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> out;
        for (std::size_t i = 0; i < N; ++i) out[i] = kernels::smoothing::seed(series[i], p, values[i]);
        return out;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        kernels::smoothing::run_series<WildersDriver, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        kernels::smoothing::run_shared<WildersDriver, W>(b);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& value) { return State{p.multipliers, value}; }
};

}  // namespace kelvox::indicators::wilders

KELVOX_LANE_ENTRY_POINTS(wilders, ::kelvox::indicators::wilders::WildersDriver)
