// EMA of one period over N series at once. Each series is seeded with the
// single-series warm-up; the steady state runs in lanes on the lane scheduler,
// every lane doing exactly the single-series step, so each series gets the
// values a single-series call gives, whatever batches it passes through.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/ema.hpp"
#include "indicators/simd_indicators/road_train.hpp"
#include "internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::ema {

namespace rt = simd_indicators::road_train;

// W smoothed values advanced together over their own windows. The windows
// are separate arrays and the step is light (one product, one fused
// multiply-add), so the lanes are W independent register chains whose
// latencies overlap, rather than a packed vector that would need a transpose
// per value. A leaf function, so the chains never have to survive a call.
template <std::size_t W>
[[gnu::noinline]] void lanes_step(const std::array<const double*, W>& in, const std::array<double*, W>& out,
                                  std::array<double, W>& value, double alpha, double beta, std::size_t steps) {
    std::array<double, W> e = value;
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t k = 0; k < W; ++k) {
            e[k] = indicators::ema::step(e[k], alpha, beta, in[k][i]);
            out[k][i] = e[k];
        }
    }
    value = e;
}

// The driver of the multi-series run: one (alpha, 1 - alpha) for all lanes.
struct EmaDriver {
    double alpha;
    double beta;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        // No history: every lane's window holds exactly the step's new values.
        const std::size_t steps = inputs[0][0].size();
        std::array<const double*, W> in;
        std::array<double*, W> out;
        std::array<double, W> e;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == steps && outputs[k][0].size() == steps, "ema: lanes of unequal step");
            in[k] = inputs[k][0].data();
            out[k] = outputs[k][0].data();
            e[k] = *states[k];
        }
        lanes_step<W>(in, out, e, alpha, beta, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = e[k];
    }
};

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

// Outputs per series: [ema] of n_i - period values; states in the caller's
// order. Lengths are tested before the period; a NaN period is refused like
// one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::ema::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t period = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(period, 1)) return IndicatorError::NotEnoughData;
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    std::array<common::Slice, N> series;
    for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
    const Seeds<N> seeds = init_state<N>(series, period);

    rt::PrimeMover<N, double> mover;
    for (std::size_t i = 0; i < N; ++i) {
        rt::Asset<double> a;
        a.inputs = {series[i]};
        a.outputs.emplace_back(series[i].size() - period);
        a.state = seeds.values[i];
        a.id = i;
        a.in_pos = period;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(EmaDriver{seeds.alpha, seeds.beta});
    common::LaneResults<indicators::ema::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::ema::IndicatorState{{seeds.alpha, seeds.beta}, res.states[i]});
    return out;
}

}  // namespace kelvox::indicators::by_asset::ema
