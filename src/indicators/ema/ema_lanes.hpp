// EMA over N series or N periods at once on the lane runners. A multi-series
// run warms all series up together in a warm-up pass (`ema::init_state`), a
// multi-option run warms each option set up with the single-series warm-up;
// the steady state runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/ema/ema.hpp"
#include "kernels/seed_pass.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ema {

// The warm-up values of L series (lane k from series k) and the multipliers.
template <std::size_t L>
struct Seeds {
    std::array<double, L> values;
    double alpha;
    double beta;
};

// The warm-up of one series as a seed of the lanes' warm-up pass: ema::step
// from the first value on.
struct Seed {
    static constexpr std::size_t values = 1, ins = 1;
    double alpha, beta;

    template <std::size_t V>
    void read(const double* x, std::size_t i, kernels::lane_packs::Pack<V> (&in)[1]) const {
        in[0] = kernels::lane_packs::load<V>(x + i);
    }
    template <class D>
    void step(D (&v)[1], const D (&in)[1]) const {
        namespace lp = kernels::lane_packs;
        v[0] = ema::step(v[0], lp::splat<D>(alpha), lp::splat<D>(beta), in[0]);
    }
};

// The single-series warm-up of L series at once: x_k[0], then the steps over
// x_k[1 .. period), in a warm-up pass, bit for bit the scalar warm-up. The
// caller guarantees period >= 1 and at least `period` values in every series
// (an internal error otherwise).
template <std::size_t L>
Seeds<L> init_state(const std::array<common::Slice, L>& series, std::uint64_t period) {
    ensure(period >= 1, "ema: warm-up needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "ema: warm-up needs `period` values");
    const auto [alpha, beta] = multipliers_for(period);
    std::array<const double*, L> from;
    std::array<std::array<double, 1>, L> e;
    for (std::size_t k = 0; k < L; ++k) {
        from[k] = series[k].data() + 1;
        e[k][0] = series[k][0];
    }
    kernels::lane_packs::seed_series<L>(Seed{alpha, beta}, from, period - 1, e);
    Seeds<L> s{{}, alpha, beta};
    for (std::size_t k = 0; k < L; ++k) s.values[k] = e[k][0];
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
