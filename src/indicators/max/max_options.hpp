// MAX of one series for N periods at once, one period per lane; every
// lane reads the same new value, each window reaching back its own p - 1.
#pragma once
#include <array>
#include <span>

#include "indicators/max/max.hpp"
#include "kernels/extremum_paths.hpp"
#include "indicators/max/max_simd.hpp"

namespace kelvox::indicators::by_option::max {

using MaxDriver = extremum_paths::OptionDriver<extremum_paths::Side::Max, extremum_paths::Tail::NanTakes,
                                           max_simd::SimdState, indicators::max::State>;

template <std::size_t N>
Result<common::LaneResults<indicators::max::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    return extremum_paths::by_options<indicators::max::IndicatorState, indicators::max::State, MaxDriver, N>(
        inputs, option_sets);
}

}  // namespace kelvox::indicators::by_option::max
