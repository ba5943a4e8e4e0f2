// EMA over N series or N periods at once on the lane runners. A multi-series
// run warms all series up together in lanes (`ema::init_state`), a
// multi-option run warms each option set up with the single-series warm-up;
// the steady state runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/ema/ema.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::ema {

// The warm-up values of L series (lane k from series k) and the multipliers.
template <std::size_t L>
struct Seeds {
    std::array<double, L> values;
    double alpha;
    double beta;
};

// The single-series warm-up of L series at once: x_k[0], then the steps over
// x_k[1 .. period), in lanes, bit for bit the scalar warm-up. The caller
// guarantees period >= 1 and at least `period` values in every series (an
// internal error otherwise).
template <std::size_t L>
Seeds<L> init_state(const std::array<common::Slice, L>& series, std::uint64_t period) {
    ensure(period >= 1, "ema: warm-up needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "ema: warm-up needs `period` values");
    const auto [alpha, beta] = multipliers_for(period);
    const math::LaneVector<L> a(alpha), b(beta);
    math::LaneVector<L> e, x;
    for (std::size_t k = 0; k < L; ++k) e[k] = series[k][0];
    for (std::size_t t = 1; t < period; ++t) {
        for (std::size_t k = 0; k < L; ++k) x[k] = series[k][t];
        e = step(e, a, b, x);
    }
    Seeds<L> s{{}, alpha, beta};
    for (std::size_t k = 0; k < L; ++k) s.values[k] = e[k];
    return s;
}

// EMA's lanes: the lane state is the smoothed value.
struct LaneSmoothing : Smoothing {
    template <std::size_t N>
    static std::array<double, N> warm_ups(const std::array<common::Slice, N>& series, std::uint64_t period) {
        return init_state<N>(series, period).values;
    }
};

struct EmaDriver : kernels::smoothing::Driver<LaneSmoothing> {};

}  // namespace kelvox::indicators::ema

KELVOX_LANE_ENTRY_POINTS(ema, ::kelvox::indicators::ema::EmaDriver)
