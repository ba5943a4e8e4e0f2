// Lane paths shared by the exponential smoothings (EMA, Wilder's): one value
// per unit, advanced by `Traits::step(prev, m0, m1, x)` with a multiplier
// pair. Every lane does exactly the single-series step, so each series or
// option set gets the bits a single-series call gives.
//
// Traits:
//   using State;                                        // the indicator state
//   static double step(double prev, double m0, double m1, double x);
//   static Multipliers multipliers(std::uint64_t period);
//   static double warm_up(common::Slice x, std::uint64_t period, const Multipliers&);
//   template <std::size_t N>
//   static std::array<double, N> seeds(const std::array<common::Slice, N>&, std::uint64_t period);
//   static State state(const Multipliers&, double value);
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "lanes/road_train.hpp"
#include "core/internal_error.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::simd_indicators::smoothing {

namespace rt = road_train;
using Multipliers = std::array<double, 2>;

// W values over their own windows with one multiplier pair. The step is light
// and the windows are separate arrays, so the lanes are W independent
// register chains (a packed vector would need a transpose per value). Leaf
// functions, so the chains never have to survive a call.
template <class T, std::size_t W>
[[gnu::noinline]] void series_step(const std::array<const double*, W>& in, const std::array<double*, W>& out,
                                   std::array<double, W>& value, Multipliers m, std::size_t steps) {
    std::array<double, W> v = value;
    for (std::size_t i = 0; i < steps; ++i)
        for (std::size_t k = 0; k < W; ++k) {
            v[k] = T::step(v[k], m[0], m[1], in[k][i]);
            out[k][i] = v[k];
        }
    value = v;
}

// W values over one shared window, each with its own multiplier pair: every
// new value is read once for all lanes.
template <class T, std::size_t W>
[[gnu::noinline]] void shared_step(const double* x, const std::array<double*, W>& out, std::array<double, W>& value,
                                   const std::array<double, W>& m0, const std::array<double, W>& m1,
                                   std::size_t steps) {
    std::array<double, W> v = value;
    for (std::size_t i = 0; i < steps; ++i) {
        const double xi = x[i];
        for (std::size_t k = 0; k < W; ++k) {
            v[k] = T::step(v[k], m0[k], m1[k], xi);
            out[k][i] = v[k];
        }
    }
    value = v;
}

// Driver of the multi-series runs: one multiplier pair for all lanes, no
// history (every window holds exactly the step's new values).
template <class T>
struct SeriesDriver {
    Multipliers m;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        const std::size_t steps = outputs[0][0].size();
        std::array<const double*, W> in;
        std::array<double*, W> out;
        std::array<double, W> v;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == steps && outputs[k][0].size() == steps, "smoothing: lanes of unequal step");
            in[k] = inputs[k][0].data();
            out[k] = outputs[k][0].data();
            v[k] = *states[k];
        }
        series_step<T, W>(in, out, v, m, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = v[k];
    }
};

// Driver of the multi-option runs: every lane smooths the same series and the
// scheduler keeps the running lanes aligned, so lane 0's window serves all.
template <class T>
struct OptionDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<Multipliers, W>& params) const {
        const std::size_t steps = outputs[0][0].size();
        ensure(inputs[0][0].size() == steps, "smoothing: window and outputs of unequal length");
        std::array<double*, W> out;
        std::array<double, W> v, m0, m1;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(outputs[k][0].size() == steps, "smoothing: lanes of unequal step");
            out[k] = outputs[k][0].data();
            v[k] = *states[k];
            m0[k] = params[k] ? (*params[k])[0] : 0.0;
            m1[k] = params[k] ? (*params[k])[1] : 0.0;
        }
        shared_step<T, W>(inputs[0][0].data(), out, v, m0, m1, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = v[k];
    }
};

// One period over N series: outputs per series of n_i - period values, states
// in the caller's order. Lengths are tested before the period (saturating, so
// a huge period is NotEnoughData); a NaN period is refused like one below 1.
template <class T, std::size_t N>
Result<common::LaneResults<typename T::State>> by_assets(const std::array<common::Inputs<1>, N>& assets,
                                                         std::span<const double> options) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t period = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(period, 1)) return IndicatorError::NotEnoughData;
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;

    std::array<common::Slice, N> series;
    for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
    const std::array<double, N> seeds = T::template seeds<N>(series, period);
    const Multipliers m = T::multipliers(period);

    rt::PrimeMover<N, double> mover;
    for (std::size_t i = 0; i < N; ++i) {
        rt::Asset<double> a;
        a.inputs = {series[i]};
        a.outputs.emplace_back(series[i].size() - period);
        a.state = seeds[i];
        a.id = i;
        a.in_pos = period;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(SeriesDriver<T>{m});
    common::LaneResults<typename T::State> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i) out.second.push_back(T::state(m, res.states[i]));
    return out;
}

// N periods over one series: outputs per option set of n - p_k values, states
// in the caller's order. The length test uses the longest period and comes
// before the range tests; a NaN period is refused like one below 1.
template <class T, std::size_t N>
Result<common::LaneResults<typename T::State>> by_options(const common::Inputs<1>& inputs,
                                                          const std::array<std::span<const double>, N>& option_sets) {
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

    std::array<Multipliers, N> params;
    for (std::size_t k = 0; k < N; ++k) params[k] = T::multipliers(periods[k]);

    const common::Slice x = inputs[0];
    rt::PrimeMover<N, double, Multipliers> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = periods[k];
        rt::Asset<double, Multipliers> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p);
        a.state = T::warm_up(x, p, params[k]);
        a.id = k;
        a.in_pos = p;
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(OptionDriver<T>{});
    common::LaneResults<typename T::State> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t k = 0; k < N; ++k) out.second.push_back(T::state(params[k], res.states[k]));
    return out;
}

}  // namespace kelvox::indicators::simd_indicators::smoothing
