// WMA of one period over N series at once: the warm-up sums of all series in
// lanes, then the steady state in lanes on the lane scheduler, every lane
// doing exactly the single-series operations in the same order.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/wma/wma_simd.hpp"
#include "indicators/wma/wma.hpp"

namespace kelvox::indicators::by_asset::wma {

namespace rt = simd_indicators::road_train;

struct WmaDriver {
    indicators::wma::Multipliers multipliers;  // shared by all lanes
    std::uint64_t period;
    bool with_sma;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<indicators::wma::State, W>& states,
                  const rt::LaneParams<rt::NoParams, W>&) const {
        wma_simd::run_lanes<W>(
            inputs, outputs, states, with_sma, [&](std::size_t) { return period; },
            [&](std::size_t) { return multipliers; });
    }
};

// Outputs per series: [wma, sma] of n_i - p values each, sma empty unless
// optional output 0 is selected; states in the caller's order. Lengths are
// tested before the period; a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::wma::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options,
    common::OptionalOutputs sel = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(p, 1)) return IndicatorError::NotEnoughData;
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    std::array<common::Slice, N> series;
    for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
    const auto warm = wma_simd::SimdState<N>::init_state(series, p);
    const bool with_sma = sel.get(0);

    rt::PrimeMover<N, indicators::wma::State> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t count = series[i].size() - p;
        rt::Asset<indicators::wma::State> a;
        a.inputs = {series[i]};
        a.outputs.emplace_back(count);
        a.outputs.emplace_back(with_sma ? count : 0);
        a.state = indicators::wma::State{warm.sum[i], warm.weighted_sum[i]};
        a.id = i;
        a.lookback = p;
        a.in_pos = p;
        mover.add_asset(std::move(a));
    }
    const WmaDriver driver{indicators::wma::multipliers_for(p), p, with_sma};
    auto res = std::move(mover).drive(driver);
    common::LaneResults<indicators::wma::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::wma::IndicatorState::create(series[i], driver.multipliers, p, res.states[i]));
    return out;
}

}  // namespace kelvox::indicators::by_asset::wma
