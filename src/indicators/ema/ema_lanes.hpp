// EMA over N series or N periods at once on the lane runners. A multi-series
// run warms all series up together in a warm-up pass
// (`kernels::smoothing::ema_warm_ups`), a multi-option run warms each option
// set up with the single-series warm-up; the steady state runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the
// bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "indicators/ema/ema.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ema {

// EMA's lanes: the lane state is the smoothed value.
struct LaneSmoothing : Smoothing {
    template <std::size_t N>
    static std::array<double, N> warm_ups(const std::array<common::Slice, N>& series, std::uint64_t period) {
        return kernels::smoothing::ema_warm_ups<N>(series, period).values;
    }
};

struct EmaDriver : kernels::smoothing::Driver<LaneSmoothing> {};

}  // namespace kelvox::indicators::ema

KELVOX_LANE_ENTRY_POINTS(ema, ::kelvox::indicators::ema::EmaDriver)
