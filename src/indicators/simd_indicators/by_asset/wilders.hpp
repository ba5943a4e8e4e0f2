// Wilder's smoothing of one period over N series at once: seeds summed in
// lanes in each series' left-to-right order, then the steady state in lanes
// on the lane scheduler, every lane doing exactly the single-series step.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/simd_indicators/road_train.hpp"
#include "indicators/wilders.hpp"
#include "internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::wilders {

namespace rt = simd_indicators::road_train;

// W smoothed values advanced together over their own windows, as W
// independent register chains (the step is light; a packed vector would need
// a transpose per value). A leaf function.
template <std::size_t W>
[[gnu::noinline]] void lanes_step(const std::array<const double*, W>& in, const std::array<double*, W>& out,
                                  std::array<double, W>& value, double m, double h, std::size_t steps) {
    std::array<double, W> w = value;
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t k = 0; k < W; ++k) {
            w[k] = indicators::wilders::step(w[k], m, h, in[k][i]);
            out[k][i] = w[k];
        }
    }
    value = w;
}

// The driver of the multi-series run: one multiplier pair (m, h) for all lanes.
struct WildersDriver {
    double m;
    double h;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        const std::size_t steps = inputs[0][0].size();
        std::array<const double*, W> in;
        std::array<double*, W> out;
        std::array<double, W> w;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == steps && outputs[k][0].size() == steps, "wilders: lanes of unequal step");
            in[k] = inputs[k][0].data();
            out[k] = outputs[k][0].data();
            w[k] = *states[k];
        }
        lanes_step<W>(in, out, w, m, h, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = w[k];
    }
};

// The seeds of N series in lanes: the sum of the first `period` values from
// 0.0, left to right, then divided by the period; bit for bit the scalar
// seed. Needs period >= 1 and `period` values per series (internal error).
template <std::size_t N>
std::array<double, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
    ensure(period >= 1, "wilders: seed needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "wilders: seed needs `period` values");
    math::LaneVector<N> sum(0.0), x;
    for (std::size_t t = 0; t < period; ++t) {
        for (std::size_t k = 0; k < N; ++k) x[k] = series[k][t];
        sum = sum + x;
    }
    sum = sum / math::LaneVector<N>(static_cast<double>(period));
    std::array<double, N> s;
    for (std::size_t k = 0; k < N; ++k) s[k] = sum[k];
    return s;
}

// Outputs per series: [wilders] of n_i - period values; states in the
// caller's order. Lengths are tested before the period (saturating, so a huge
// period is NotEnoughData); a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::wilders::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t period = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(period, 1)) return IndicatorError::NotEnoughData;
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    std::array<common::Slice, N> series;
    for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
    const std::array<double, N> s = seeds<N>(series, period);
    const auto mult = indicators::wilders::multipliers_for(period);

    rt::PrimeMover<N, double> mover;
    for (std::size_t i = 0; i < N; ++i) {
        rt::Asset<double> a;
        a.inputs = {series[i]};
        a.outputs.emplace_back(series[i].size() - period);
        a.state = s[i];
        a.id = i;
        a.in_pos = period;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(WildersDriver{mult[0], mult[1]});
    common::LaneResults<indicators::wilders::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::wilders::IndicatorState{mult, res.states[i]});
    return out;
}

}  // namespace kelvox::indicators::by_asset::wilders
