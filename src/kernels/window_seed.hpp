// The seed of a lane unit over a window: the warm-up consumes the first
// `history` values and the lanes repeat them as each window's history.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/common.hpp"
#include "lanes/runner.hpp"

namespace kelvox::kernels::window_seed {

// The sum of a series' first `period` values, added in order as the single
// series does, so lanes and single runs start from the same bits.
inline double first_sum(common::Slice x, std::uint64_t period) {
    double sum = 0.0;
    for (std::size_t j = 0; j < period; ++j) sum += x[j];
    return sum;
}

// A unit that joins at value `history` with those values as its history.
template <class Lane>
lanes::Seed<Lane> after(Lane lane, std::uint64_t history, common::Outputs outputs) {
    lanes::Seed<Lane> s;
    s.lane = std::move(lane);
    s.lookback = history;
    s.in_pos = history;
    s.outputs = std::move(outputs);
    return s;
}

// A window sum's unit: the sum of its first `period` values as the lane,
// those values as history.
inline lanes::Seed<double> summed(common::Slice x, std::uint64_t period, common::Outputs outputs) {
    return after(first_sum(x, period), period, std::move(outputs));
}

}  // namespace kelvox::kernels::window_seed
