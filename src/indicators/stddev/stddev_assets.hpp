// STDDEV of one period over N series at once. The warm-up sums the squares
// without fusing (lane-vector arithmetic over the series side by side), so a
// series' results can differ from the single-series ones in the last bits;
// the steady-state steps are the single-series slide and deviation per lane.
#pragma once
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/stddev/stddev_simd.hpp"
#include "indicators/stddev/stddev.hpp"

namespace kelvox::indicators::by_asset::stddev {

namespace rt = simd_indicators::road_train;
using indicators::stddev::State;

// Road-train driver for the by-asset path: every lane shares one period and multiplier, and sma
// decides whether the mean buffers are written.
struct StddevDriver {
    double multiplier;
    std::uint64_t period;
    bool sma;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<State, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        const std::size_t p = period;
        const std::size_t c = inputs[0][0].size();
        // Each lane's input holds p history values followed by the new ones, so c values give c -
        // p steps, and c <= p gives none.
        const std::size_t steps = c > p ? c - p : 0;
        std::array<const double*, W> enter, leave;
        std::array<double*, W> dev, mean;
        std::array<double, W> sum, sum_sq, m;
        for (std::size_t k = 0; k < W; ++k) {
            // One step count drives every lane, so all input lengths must match and each output
            // must have room for every step.
            ensure(inputs[k][0].size() == c && outputs[k][0].size() >= steps, "stddev: lane windows disagree");
            leave[k] = inputs[k][0].data();
            // The entering pointer runs p values ahead of the leaving one.
            enter[k] = leave[k] + p;
            dev[k] = outputs[k][0].data();
            mean[k] = outputs[k][1].data();
            m[k] = multiplier;
        }
        // With 16 lanes the sums pass through the SIMD state's gather and write_states; other
        // widths read and write each State directly.
        if constexpr (W == 16) {
            const auto lanes = stddev_simd::SimdState::gather(std::span<State* const>(states), multiplier);
            for (std::size_t k = 0; k < W; ++k) {
                sum[k] = lanes.sum[k];
                sum_sq[k] = lanes.sum_sq[k];
            }
        } else {
            for (std::size_t k = 0; k < W; ++k) {
                sum[k] = states[k]->sum;
                sum_sq[k] = states[k]->sum_sq;
            }
        }
        // The same per-lane slide and deviation as the single-series path; the mean pointers are
        // written only when sma is true.
        indicators::stddev::run_lanes<W>(sma, enter, leave, dev, mean, sum, sum_sq, m, steps);
        if constexpr (W == 16) {
            stddev_simd::SimdState lanes;
            for (std::size_t k = 0; k < W; ++k) {
                lanes.sum[k] = sum[k];
                lanes.sum_sq[k] = sum_sq[k];
            }
            lanes.multiplier = multiplier;
            lanes.write_states(std::span<State* const>(states));
        } else {
            for (std::size_t k = 0; k < W; ++k) *states[k] = State{sum[k], sum_sq[k]};
        }
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::stddev::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs sel = {}) {
    // An empty options list has no period to read.
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(p, 1)) return IndicatorError::NotEnoughData;
    // Lengths first, then the period; a NaN period fails here too.
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    // Only the first optional-output flag decides whether means are produced.
    const bool with_sma = indicators::stddev::wants_sma(sel);

    std::array<common::Slice, N> series;
    for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
    math::LaneVector<N> sum, sum_sq;
    double m;
    // With 16 series, init_state supplies the warm-up sums and the multiplier; other counts use
    // the lane warm-up and compute 1 / p here.
    if constexpr (N == 16) {
        const auto lanes = stddev_simd::SimdState::init_state(series, p);
        sum = lanes.sum;
        sum_sq = lanes.sum_sq;
        m = lanes.multiplier;
    } else {
        stddev_simd::warm_up<N>(series, p, sum, sum_sq);
        m = 1.0 / static_cast<double>(p);
    }

    rt::PrimeMover<N, State> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t n = series[i].size();
        rt::Asset<State> a;
        a.inputs = {series[i]};
        // Each asset gets n - p deviations and, when asked for, n - p means, otherwise an empty
        // mean output. Example: 10 values with period 5 give 5 of each.
        a.outputs.emplace_back(n - p);
        a.outputs.emplace_back(with_sma ? n - p : 0);
        // Each asset starts from its own warm-up sums, and output i belongs to input position p +
        // i.
        a.state = State{sum[i], sum_sq[i]};
        a.id = i;
        a.lookback = p;
        a.in_pos = p;
        mover.add_asset(std::move(a));
    }
    // The driver carries the shared multiplier, period and mean flag; drive returns every asset's
    // outputs and final sums.
    auto res = std::move(mover).drive(StddevDriver{m, p, with_sma});
    common::LaneResults<indicators::stddev::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::stddev::IndicatorState::create(series[i], p, res.states[i].sum,
                                                                        res.states[i].sum_sq, m));
    return out;
}

}  // namespace kelvox::indicators::by_asset::stddev
