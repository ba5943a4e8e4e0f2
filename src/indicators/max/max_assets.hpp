// MAX of one period over N series at once, one series per lane.
#pragma once
#include <array>
#include <span>

#include "indicators/max/max.hpp"
#include "kernels/extremum_paths.hpp"
#include "indicators/max/max_simd.hpp"

namespace kelvox::indicators::by_asset::max {

using MaxDriver = extremum_paths::AssetDriver<extremum_paths::Side::Max, extremum_paths::Tail::NanTakes,
                                          max_simd::SimdState, indicators::max::State>;

// Runs MAX with one option list over N assets, one asset per lane. MaxDriver pairs the lane state
// SimdState with the single-series State and uses the NanTakes tail policy.
template <std::size_t N>
Result<common::LaneResults<indicators::max::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    // Every asset shares the same options span. The result holds one IndicatorState per asset,
    // built through extremum_paths::by_assets.
    return extremum_paths::by_assets<indicators::max::IndicatorState, indicators::max::State, MaxDriver, N>(assets,
                                                                                                             options);
}

}  // namespace kelvox::indicators::by_asset::max
