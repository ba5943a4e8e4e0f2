// STDDEV of one series for N periods at once. Each option set is warmed up
// by the single-series (fused) warm-up and then slides in its own lane, each
// lane reading its own window offset, so every set gets exactly the
// single-series outputs and state.
#pragma once
#include <algorithm>
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/stddev/stddev_simd.hpp"
#include "indicators/stddev/stddev.hpp"

namespace kelvox::indicators::by_option::stddev {

namespace rt = simd_indicators::road_train;
using indicators::stddev::State;

// One option set's values: period is the first option truncated to a whole number, and multiplier
// is set to 1 / period only after every set has passed its checks.
struct Params {
    std::uint64_t period;
    double multiplier;
};

// Slides every lane of a batch over its own window; sma selects whether the kernel also writes
// each window's mean into the lane's second output.
struct StddevDriver {
    bool sma;

    // Lane k's input holds period + steps values, with leave at its first value and enter period
    // values later, so step i adds x[p + i] and drops x[i]. For p = 3 and steps = 2 the input has
    // 5 values, and step 0 enters x[3] while dropping x[0]. The sums loaded from each state go to
    // run_lanes, and whatever it leaves in sum and sum_sq is stored back.
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<State, W>& states, const rt::LaneParams<Params, W>& params) const {
        const std::size_t steps = outputs[0][0].size();
        std::array<const double*, W> enter, leave;
        std::array<double*, W> dev, mean;
        std::array<double, W> sum, sum_sq, m;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(params[k] != nullptr, "stddev: option lane without parameters");
            const std::uint64_t p = params[k]->period;
            ensure(inputs[k][0].size() == p + steps && outputs[k][0].size() == steps, "stddev: lane windows disagree");
            m[k] = params[k]->multiplier;
            leave[k] = inputs[k][0].data();
            enter[k] = leave[k] + p;
            dev[k] = outputs[k][0].data();
            mean[k] = outputs[k][1].data();
            sum[k] = states[k]->sum;
            sum_sq[k] = states[k]->sum_sq;
        }
        indicators::stddev::run_lanes<W>(sma, enter, leave, dev, mean, sum, sum_sq, m, steps);
        // Sixteen lanes go through SimdState::write_states, which stores lanes in order and stops
        // at the first missing state; other widths assign each State directly.
        if constexpr (W == 16) {
            stddev_simd::SimdState lanes;
            for (std::size_t k = 0; k < W; ++k) {
                lanes.sum[k] = sum[k];
                lanes.sum_sq[k] = sum_sq[k];
            }
            lanes.write_states(std::span<State* const>(states));
        } else {
            for (std::size_t k = 0; k < W; ++k) *states[k] = State{sum[k], sum_sq[k]};
        }
    }
};

// A set with no values fails before the series is checked, and the range test (a period below 1 or
// NaN) runs only after validate_inputs. The series must hold the longest period plus one, so
// periods 5 and 10 need 11 values.
template <std::size_t N>
Result<common::LaneResults<indicators::stddev::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs sel = {}) {
    std::array<Params, N> params{};
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        params[k].period = math::to_period(option_sets[k][0]);
        min_len = std::max(min_len, math::sat_add(params[k].period, 1));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;
    for (auto& p : params) p.multiplier = 1.0 / static_cast<double>(p.period);
    const bool with_sma = indicators::stddev::wants_sma(sel);

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, State, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = params[k].period;
        rt::Asset<State, Params> a;
        a.inputs = {x};
        // Each set has length - p deviations: with 20 values and p = 5 there are 15, the first
        // covering x[1 .. 5]. The mean output is empty unless SMA was selected.
        a.outputs.emplace_back(x.size() - p);
        a.outputs.emplace_back(with_sma ? x.size() - p : 0);
        // The fused single-series warm-up over x[0 .. p - 1] seeds each set's sums.
        a.state = indicators::stddev::warm_up(x.data(), p);
        a.id = k;
        a.lookback = p;
        a.in_pos = p;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(StddevDriver{with_sma});
    common::LaneResults<indicators::stddev::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k)
        out.second.push_back(indicators::stddev::IndicatorState::create(x, params[k].period, res.states[k].sum,
                                                                        res.states[k].sum_sq, params[k].multiplier));
    return out;
}

}  // namespace kelvox::indicators::by_option::stddev
