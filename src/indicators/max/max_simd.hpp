// Lane form of max::State: W window maxima and their trails side by side.
#pragma once
#include <cstddef>
#include <span>
#include <utility>

#include "indicators/max/max.hpp"
#include "kernels/extremum_lanes.hpp"

namespace kelvox::indicators::max_simd {

template <std::size_t L>
using SimdState = kernels::extremum_lanes::SimdState<max::Kind, L>;

// The maximum of the older values of a window and its newest value x, x at
// position older.size() and winning ties. Returns (position, value).
template <int K = 8>
std::pair<std::size_t, double> find_max_simd(std::span<const double> older, double x) {
    return kernels::extremum_lanes::find_with_newest<max::Kind::side, K>(older, x);
}

}  // namespace kelvox::indicators::max_simd
