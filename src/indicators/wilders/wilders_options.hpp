// Wilder's smoothing of one series for N periods at once: each option set is
// a unit of the lane scheduler with its own multipliers and scalar seed; all
// running sets stand at the same position of the series, so a step reads
// each new value once for all lanes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "indicators/wilders/wilders_assets.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_option::wilders {

// (m, h) of one option set.
using Params = std::array<double, 2>;

using Traits = by_asset::wilders::Traits;

using WildersDriver = simd_indicators::smoothing::OptionDriver<Traits>;

// Outputs per option set: [wilders] of n - p_k values; states in the caller's
// order. The length test uses the longest period and comes before the range
// tests; a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::wilders::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    return simd_indicators::smoothing::by_options<Traits, N>(inputs, option_sets);
}

}  // namespace kelvox::indicators::by_option::wilders
