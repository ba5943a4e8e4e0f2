// MIN of one series for N periods at once, one period per lane; every
// lane reads the same new value, each window reaching back its own p - 1.
#pragma once
#include <array>
#include <span>

#include "indicators/min/min.hpp"
#include "kernels/extremum_paths.hpp"
#include "indicators/min/min_simd.hpp"

namespace kelvox::indicators::by_option::min {

using MinDriver = extremum_paths::OptionDriver<extremum_paths::Side::Min, extremum_paths::Tail::Ordered,
                                           min_simd::SimdState, indicators::min::State>;

template <std::size_t N>
Result<common::LaneResults<indicators::min::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    return extremum_paths::by_options<indicators::min::IndicatorState, indicators::min::State, MinDriver, N>(
        inputs, option_sets);
}

}  // namespace kelvox::indicators::by_option::min
