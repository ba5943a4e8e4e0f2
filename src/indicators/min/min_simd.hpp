// Lane form of min::State: W window minima and their trails side by side.
#pragma once
#include <cstddef>
#include <span>
#include <utility>

#include "indicators/min/min.hpp"
#include "kernels/extremum_lanes.hpp"

namespace kelvox::indicators::min_simd {

template <std::size_t L>
using SimdState = kernels::extremum_lanes::SimdState<min::Kind, L>;

// The minimum of the older values of a window and its newest value x, x at
// position older.size() and winning ties. Returns (position, value).
template <int K = 8>
std::pair<std::size_t, double> find_min_simd(std::span<const double> older, double x) {
    return kernels::extremum_lanes::find_with_newest<min::Kind::side, K>(older, x);
}

}  // namespace kelvox::indicators::min_simd
