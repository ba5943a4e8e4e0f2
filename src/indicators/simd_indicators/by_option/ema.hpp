// EMA of one series for N periods at once. Each option set is a unit of the
// lane scheduler with its own multipliers and scalar warm-up; it joins once
// its warm-up is over, and from then on all running sets stand at the same
// position of the one series, so a step reads each new value once for all
// lanes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "indicators/ema.hpp"
#include "indicators/simd_indicators/road_train.hpp"
#include "internal_error.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_option::ema {

namespace rt = simd_indicators::road_train;

// (alpha, 1 - alpha) of one option set.
using Params = std::array<double, 2>;

// W lanes over one shared window: each new value is read once and every
// lane smooths it with its own multipliers, as W independent register chains
// (the step is the scalar step, so every lane gives the single-series bits).
// A leaf function, so the chains stay in registers for the whole window.
template <std::size_t W>
[[gnu::noinline]] void lanes_step(const double* x, const std::array<double*, W>& out, std::array<double, W>& value,
                                  const std::array<double, W>& alpha, const std::array<double, W>& beta,
                                  std::size_t steps) {
    std::array<double, W> e = value;
    for (std::size_t i = 0; i < steps; ++i) {
        const double v = x[i];
        for (std::size_t k = 0; k < W; ++k) {
            e[k] = indicators::ema::step(e[k], alpha[k], beta[k], v);
            out[k][i] = e[k];
        }
    }
    value = e;
}

struct EmaDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<Params, W>& params) const {
        // Every lane smooths the same series and the scheduler keeps the
        // running lanes aligned, so lane 0's window serves all of them.
        const std::size_t steps = outputs[0][0].size();
        ensure(inputs[0][0].size() == steps, "ema: window and outputs of unequal length");
        std::array<double*, W> out;
        std::array<double, W> e, alpha, beta;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(outputs[k][0].size() == steps, "ema: lanes of unequal step");
            out[k] = outputs[k][0].data();
            e[k] = *states[k];
            alpha[k] = params[k] ? (*params[k])[0] : 0.0;
            beta[k] = params[k] ? (*params[k])[1] : 0.0;
        }
        lanes_step<W>(inputs[0][0].data(), out, e, alpha, beta, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = e[k];
    }
};

// Outputs per option set: [ema] of n - p_k values; states in the caller's
// order. The length test uses the longest period and comes before the range
// tests; a NaN period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::ema::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    std::array<std::uint64_t, N> periods{};
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        periods[k] = math::to_period(option_sets[k][0]);
        min_len = std::max(min_len, math::sat_add(periods[k], 1));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;

    std::array<Params, N> params;
    for (std::size_t k = 0; k < N; ++k) params[k] = indicators::ema::multipliers_for(periods[k]);

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, double, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = periods[k];
        rt::Asset<double, Params> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p);
        a.state = indicators::ema::warm_up(x, p, params[k][0], params[k][1]);
        a.id = k;
        a.in_pos = p;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(EmaDriver{});
    common::LaneResults<indicators::ema::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k)
        out.second.push_back(indicators::ema::IndicatorState{params[k], res.states[k]});
    return out;
}

}  // namespace kelvox::indicators::by_option::ema
