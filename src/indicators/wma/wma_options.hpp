// WMA of one series for N periods at once: each option set is a unit of the
// lane scheduler with its own period, multipliers and scalar warm-up; it
// joins when the steps reach its period, and every lane does exactly the
// single-series operations.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/wma/wma_simd.hpp"
#include "indicators/wma/wma.hpp"

namespace kelvox::indicators::by_option::wma {

namespace rt = simd_indicators::road_train;

struct Params {
    indicators::wma::Multipliers multipliers;  // (1/p, p(p + 1)/2, p)
    std::uint64_t period;
};

struct WmaDriver {
    bool with_sma;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<indicators::wma::State, W>& states,
                  const rt::LaneParams<Params, W>& params) const {
        for (std::size_t k = 0; k < W; ++k) ensure(params[k] != nullptr, "wma: lane without its option set");
        wma_simd::run_lanes<W>(
            inputs, outputs, states, with_sma, [&](std::size_t k) { return params[k]->period; },
            [&](std::size_t k) { return params[k]->multipliers; });
    }
};

// Outputs per option set: [wma, sma] of n - p_k values each, sma empty unless
// optional output 0 is selected; states in the caller's order. The length
// test uses the longest period and comes before the range tests; a NaN
// period is refused like one below 1.
template <std::size_t N>
Result<common::LaneResults<indicators::wma::IndicatorState>> indicator_by_options(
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
    for (auto& p : params) p.multipliers = indicators::wma::multipliers_for(p.period);

    const common::Slice x = inputs[0];
    const bool with_sma = sel.get(0);
    rt::PrimeMover<N, indicators::wma::State, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = params[k].period;
        const std::size_t count = x.size() - p;
        rt::Asset<indicators::wma::State, Params> a;
        a.inputs = {x};
        a.outputs.emplace_back(count);
        a.outputs.emplace_back(with_sma ? count : 0);
        a.state = indicators::wma::State::init_state(x.first(p));
        a.id = k;
        a.lookback = p;
        a.in_pos = p;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(WmaDriver{with_sma});
    common::LaneResults<indicators::wma::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k)
        out.second.push_back(
            indicators::wma::IndicatorState::create(x, params[k].multipliers, params[k].period, res.states[k]));
    return out;
}

}  // namespace kelvox::indicators::by_option::wma
