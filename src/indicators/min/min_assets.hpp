// MIN of one period over N series at once, one series per lane.
#pragma once
#include <array>
#include <span>

#include "indicators/min/min.hpp"
#include "kernels/extremum_paths.hpp"
#include "indicators/min/min_simd.hpp"

namespace kelvox::indicators::by_asset::min {

using MinDriver = extremum_paths::AssetDriver<extremum_paths::Side::Min, extremum_paths::Tail::Ordered,
                                          min_simd::SimdState, indicators::min::State>;

// N series of one period, one per lane; the checks and the per-asset states come from
// extremum_paths::by_assets on the minimum side with ordered tails.
template <std::size_t N>
Result<common::LaneResults<indicators::min::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    // The selection parameter is unnamed and never forwarded: MIN has no optional outputs, so it
    // is never read.
    return extremum_paths::by_assets<indicators::min::IndicatorState, indicators::min::State, MinDriver, N>(assets,
                                                                                                             options);
}

}  // namespace kelvox::indicators::by_asset::min
