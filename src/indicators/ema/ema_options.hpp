// EMA of one series for N periods at once. Each option set is a unit of the
// lane scheduler with its own multipliers and scalar warm-up; it joins once
// its warm-up is over, and from then on all running sets stand at the same
// position of the one series, so a step reads each new value once for all
// lanes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_assets.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_option::ema {

// (alpha, 1 - alpha) of one option set.
using Params = std::array<double, 2>;

// EMA's lane traits with its scalar warm-up for each option set.
struct Traits : by_asset::ema::Traits {
    static double warm_up(common::Slice x, std::uint64_t p, const std::array<double, 2>& m) {
        return indicators::ema::warm_up(x, p, m[0], m[1]);
    }
};

using EmaDriver = simd_indicators::smoothing::OptionDriver<Traits>;

// Outputs per option set: [ema] of n - p_k values; states in the caller's
// order. The length test uses the longest period and comes before the range
// tests; a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::ema::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    return simd_indicators::smoothing::by_options<Traits, N>(inputs, option_sets);
}

}  // namespace kelvox::indicators::by_option::ema
