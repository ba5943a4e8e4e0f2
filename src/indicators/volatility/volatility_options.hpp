// VOLATILITY of one series for N periods at once. All lanes stand at the
// same series position, so each step's return is computed once; each lane
// then slides its own ring of its own period and its own sums with the
// single-series operations, which gives every set its single-series outputs.
#pragma once
#include <algorithm>
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/volatility/volatility_simd.hpp"
#include "indicators/volatility/volatility.hpp"

namespace kelvox::indicators::by_option::volatility {

namespace rt = simd_indicators::road_train;
using indicators::volatility::State;

// One option set: its period, and the multiplier 1 / period computed once in indicator_by_options
// and used by both the lane run and the returned state.
struct Params {
    std::uint64_t period;
    double multiplier;
};

// Lanes share one series and position, so prev is one scalar and each step's return is computed
// once and broadcast. Each lane keeps its own ring of its own capacity, so indices wrap per lane.
// Each ring must be full so the replaced slot is the return leaving that lane's window.
template <std::size_t W>
[[gnu::noinline]] void lanes_stream(volatility_simd::options::SimdState<W>& s, const double* x,
                                    const std::array<double*, W>& out, std::size_t steps,
                                    const math::LaneVector<W>& m) {
    using V = math::LaneVector<W>;
    V sum = s.sum, sum_sq = s.sum_sq;
    double prev = s.prev_real;
    std::array<double*, W> vals;
    std::array<std::uint64_t, W> index = s.rings.index;
    for (std::size_t k = 0; k < W; ++k) vals[k] = s.rings.vals[k].data();
    const std::array<std::uint64_t, W>& cap = s.rings.capacity;
    for (std::size_t j = 0; j < steps; ++j) {
        const double r = (x[j] - prev) / prev;
        prev = x[j];
        V old;
        for (std::size_t k = 0; k < W; ++k) {
            old[k] = vals[k][index[k]];
            vals[k][index[k]] = r;
            // A lane of period 1 has capacity 1, so its index stays 0 and each step replaces its
            // only return.
            index[k] = index[k] + 1 == cap[k] ? 0 : index[k] + 1;
        }
        indicators::volatility::slide(sum, sum_sq, V(r), old);
        const V o = indicators::volatility::output_of(sum, sum_sq, m);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
    }
    s.sum = sum;
    s.sum_sq = sum_sq;
    s.prev_real = prev;
    for (std::size_t k = 0; k < W; ++k) {
        // prev_idx is derived once at the end as the slot before each lane's next write; at index
        // 0 that is the last slot, cap - 1.
        s.rings.prev_idx[k] = index[k] == 0 ? cap[k] - 1 : index[k] - 1;
        s.rings.index[k] = index[k];
    }
}

struct VolatilityDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<State, W>& states, const rt::LaneParams<Params, W>& params) const {
        // The step count comes from lane 0's input, and each lane's input and output windows must
        // have that length.
        const std::size_t steps = inputs[0][0].size();
        std::array<std::uint64_t, W> periods{};
        math::LaneVector<W> m;
        std::array<double*, W> out;
        for (std::size_t k = 0; k < W; ++k) {
            // Params are reached by pointer into indicator_by_options' local array, alive for the
            // whole drive.
            ensure(params[k] != nullptr, "volatility: option lane without parameters");
            ensure(outputs[k][0].size() == steps && inputs[k][0].size() == steps, "volatility: lane windows disagree");
            periods[k] = params[k]->period;
            m[k] = params[k]->multiplier;
            out[k] = outputs[k][0].data();
        }
        // The gather refuses any ring whose capacity differs from its lane's period or that is not
        // full.
        auto lanes = volatility_simd::options::SimdState<W>::create(std::span<State* const>(states), periods);
        // Every lane stands at the same position and reads the same values.
        lanes_stream<W>(lanes, inputs[0][0].data(), out, steps, m);
        lanes.write_states(std::span<State* const>(states));
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::volatility::IndicatorState>> indicator_by_options(
    const common::Inputs<1>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    std::array<Params, N> params{};
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        // min_len is the largest p + 2 over the sets: periods 5 and 20 need at least 22 values,
        // since every set is seeded and then streams at least once.
        params[k].period = math::to_period(option_sets[k][0]);
        min_len = std::max(min_len, math::sat_add(params[k].period, 2));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    // Only after the length check, so a short series reports its length error first; a NaN period
    // fails the >= comparison.
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;
    for (auto& p : params) p.multiplier = 1.0 / static_cast<double>(p.period);

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, State, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = params[k].period;
        rt::Asset<State, Params> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p - 1);
        // Each set is seeded on the same series from its own first p + 1 values, starts streaming
        // at p + 1 and yields x.size() - p - 1 outputs.
        a.state = State::init_state(x, p);
        a.id = k;
        a.lookback = 0;
        a.in_pos = p + 1;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(VolatilityDriver{});
    common::LaneResults<indicators::volatility::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k) out.second.push_back({std::move(res.states[k]), params[k].multiplier});
    return out;
}

}  // namespace kelvox::indicators::by_option::volatility
