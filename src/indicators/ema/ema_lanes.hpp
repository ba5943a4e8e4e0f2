// EMA over N series or N periods at once on the lane runners. A multi-series
// run warms all series up together in lanes (`ema::init_state`), a
// multi-option run warms each option set up with the single-series warm-up;
// the steady state runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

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

// The single-series warm-up of L series at once: x_k[0], then the fused steps
// over x_k[1 .. period), in lanes, bit for bit the scalar warm-up. The caller
// guarantees period >= 1 and at least `period` values in every series (an
// internal error otherwise).
template <std::size_t L>
Seeds<L> init_state(const std::array<common::Slice, L>& series, std::uint64_t period) {
    ensure(period >= 1, "ema: warm-up needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "ema: warm-up needs `period` values");
    const auto [alpha, beta] = indicators::ema::multipliers_for(period);
    const math::LaneVector<L> a(alpha), b(beta);
    math::LaneVector<L> e, x;
    for (std::size_t k = 0; k < L; ++k) e[k] = series[k][0];
    for (std::size_t t = 1; t < period; ++t) {
        for (std::size_t k = 0; k < L; ++k) x[k] = series[k][t];
        e = math::fma(e, b, a * x);
    }
    Seeds<L> s{{}, alpha, beta};
    for (std::size_t k = 0; k < L; ++k) s.values[k] = e[k];
    return s;
}

}  // namespace kelvox::indicators::ema

namespace kelvox::indicators::ema {

// The lane description of EMA: the lane state is the smoothed value.
struct EmaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = double;
    using Params = kernels::smoothing::Params;

    template <class D>
    static D step(D prev, D alpha, D beta, D x) {
        return ema::step(prev, alpha, beta, x);
    }

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, multipliers_for(p)};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const auto [alpha, beta] = p.multipliers;
        return kernels::smoothing::seed(in[0], p, warm_up(in[0], p.period, alpha, beta));
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const auto warm = ema::init_state<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = kernels::smoothing::seed(series[i], p, warm.values[i]);
        return seeds;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        kernels::smoothing::run_series<EmaDriver, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        kernels::smoothing::run_shared<EmaDriver, W>(b);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& value) { return State{p.multipliers, value}; }
};

}  // namespace kelvox::indicators::ema

KELVOX_LANE_ENTRY_POINTS(ema, ::kelvox::indicators::ema::EmaDriver)
