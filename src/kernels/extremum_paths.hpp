// Multi-asset and multi-option runs of MAX and MIN on the lane scheduler.
// No warm-up runs before the lanes: each unit is seeded with its series'
// first value and trail p - 1, so its first lane step searches the whole
// first window. Output j of a unit is the extreme of values j .. j + p - 1.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/common.hpp"
#include "kernels/extremum_lanes.hpp"
#include "lanes/road_train.hpp"
#include "core/internal_error.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::extremum_paths {

namespace rt = simd_indicators::road_train;
using extremum_lanes::Side;
using extremum_lanes::Tail;

// Gathers W lanes, runs them over the batch and writes them back.
template <Side S, Tail T, template <std::size_t> class Lanes, class Ext, std::size_t W>
void run_batch(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs, const rt::LaneStates<Ext, W>& states,
               const std::array<std::uint64_t, W>& lookbacks, std::size_t steps) {
    // The lane record is built from the W unit states before the run; write_states copies them
    // back after it, so the units hold the states the lanes reached.
    Lanes<W> lanes = Lanes<W>::create(std::span<Ext* const>(states.data(), W));
    std::array<const double*, W> window;
    std::array<double*, W> out;
    math::LaneU64<W> u;
    for (std::size_t k = 0; k < W; ++k) {
        ensure(!inputs[k].empty() && !outputs[k].empty(), "extremum lanes: lane without windows");
        // Each lane needs lookback + steps input values and steps output slots; with lookback 4
        // and 10 steps, at least 14 values and 10 slots.
        ensure(inputs[k][0].size() >= lookbacks[k] + steps && outputs[k][0].size() >= steps,
               "extremum lanes: window shorter than the step");
        window[k] = inputs[k][0].data();
        out[k] = outputs[k][0].data();
        // The lookbacks go into a lane vector, so lanes with different lookbacks can run in one
        // batch.
        u[k] = lookbacks[k];
    }
    // The lane record names the extreme after the side; reach it generically.
    auto& ext = [&]() -> auto& {
        // Picked at compile time by S, so ext is bound once to the max or min record and the run
        // has no side branch.
        if constexpr (S == Side::Max) return lanes.max;
        else return lanes.min;
    }();
    // A batch of no steps skips the run, but the states are still written back.
    if (steps > 0) extremum_lanes::run<S, T, W>(window, out, u, ext, lanes.trail, steps);
    lanes.write_states(std::span<Ext* const>(states.data(), W));
}

// One period for every lane.
template <Side S, Tail T, template <std::size_t> class Lanes, class Ext>
struct AssetDriver {
    std::uint64_t period;
    std::uint64_t lookback;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<Ext, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        ensure(!inputs[0].empty(), "extremum lanes: lane without input window");
        const std::size_t len = inputs[0][0].size();
        // With period 5 (lookback 4), a window of 12 values gives 8 steps and a window of 4 values
        // gives none.
        const std::size_t steps = len > lookback ? len - static_cast<std::size_t>(lookback) : 0;
        std::array<std::uint64_t, W> lb;
        // Every lane shares the driver's single lookback.
        lb.fill(lookback);
        run_batch<S, T, Lanes, Ext, W>(inputs, outputs, states, lb, steps);
    }
};

// Each lane's lookback p - 1 comes from its parameter.
template <Side S, Tail T, template <std::size_t> class Lanes, class Ext>
struct OptionDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<Ext, W>& states, const rt::LaneParams<std::uint64_t, W>& params) const {
        ensure(!outputs[0].empty(), "extremum lanes: lane without output window");
        std::array<std::uint64_t, W> lb;
        // A lane with no parameter gets lookback 0.
        for (std::size_t k = 0; k < W; ++k) lb[k] = params[k] ? *params[k] : 0;
        // The step count is the length of the first lane's output window.
        run_batch<S, T, Lanes, Ext, W>(inputs, outputs, states, lb, outputs[0][0].size());
    }
};

template <class IS, class Ext, class Driver, std::size_t N>
Result<common::LaneResults<IS>> by_assets(const std::array<common::Inputs<1>, N>& assets,
                                          std::span<const double> options) {
    // The options are checked in this order: no options, then any asset shorter than the truncated
    // period (NotEnoughData), then the period's range.
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < p) return IndicatorError::NotEnoughData;
    // A NaN period is a caller's mistake, like one below 1.
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    rt::PrimeMover<N, Ext> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const common::Slice x = assets[i][0];
        rt::Asset<Ext> a;
        a.inputs = {x};
        // x.size() - p + 1 outputs; for period 5 over 12 values that is 8. The length check above
        // keeps this from going below one.
        a.outputs.emplace_back(x.size() - p + 1);
        a.state.value() = x[0];
        a.state.trail = p - 1;
        a.id = i;
        a.lookback = p - 1;
        // The first lane step reads position p - 1, the end of the first window, and its output
        // lands in slot 0.
        a.in_pos = p - 1;
        mover.add_asset(std::move(a));
    }
    // The driver carries the period and its lookback p - 1. drive consumes the mover and returns
    // each unit's outputs and final state.
    auto res = std::move(mover).drive(Driver{p, p - 1});
    common::LaneResults<IS> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Each asset's saved state is built from its series, its final lane state, the period and the
    // lookback.
    for (std::size_t i = 0; i < N; ++i) out.second.push_back(IS::create(assets[i][0], res.states[i], p, p - 1));
    return out;
}

template <class IS, class Ext, class Driver, std::size_t N>
Result<common::LaneResults<IS>> by_options(const common::Inputs<1>& inputs,
                                           const std::array<std::span<const double>, N>& option_sets) {
    std::array<std::uint64_t, N> periods{};
    std::array<std::uint64_t, N> lookbacks{};  // referenced by the units for the whole run
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        periods[k] = math::to_period(option_sets[k][0]);
        // min_len is the largest period, so validate_inputs measures the one series against it;
        // periods 3 and 10 need at least 10 values.
        min_len = std::max(min_len, periods[k]);
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, Ext, std::uint64_t> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = periods[k];
        lookbacks[k] = p - 1;
        rt::Asset<Ext, std::uint64_t> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p + 1);
        a.state.value() = x[0];
        a.state.trail = p - 1;
        a.id = k;
        a.lookback = p - 1;
        a.in_pos = p - 1;
        // OptionDriver reads this pointer as the lane's lookback.
        a.params = &lookbacks[k];
        mover.add_asset(std::move(a));
    }
    // The driver carries no period; each lane's lookback comes from its own parameter.
    auto res = std::move(mover).drive(Driver{});
    common::LaneResults<IS> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Each option set's saved state uses its own period and its lookback p - 1.
    for (std::size_t k = 0; k < N; ++k) out.second.push_back(IS::create(x, res.states[k], periods[k], lookbacks[k]));
    return out;
}

}  // namespace kelvox::indicators::extremum_paths
