// SMA of one period over N series at once: the running sums of a batch of
// series advance together in lanes, each lane doing exactly the single-series
// operations, so every series gets the values a single-series call gives.
#pragma once
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/sma/sma.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::sma {

namespace rt = simd_indicators::road_train;

// W running sums advanced together: every lane does the single-series step
// (difference first, then the add, then the scale) in the same order. The
// lanes' windows are separate arrays, so the sums are independent chains kept
// in registers rather than a packed vector that would need a transpose per
// value. Groups of four chains hide the add latency while keeping the number
// of memory streams in flight small enough for the prefetchers. A leaf
// function, so the sums never have to survive a call.
template <std::size_t G>
[[gnu::noinline]] void chains_step(const double* const* enter, const double* const* leave, double* const* out,
                                   double* sum, const double* m, std::size_t steps) {
    std::array<double, G> s;
    for (std::size_t k = 0; k < G; ++k) s[k] = sum[k];
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t k = 0; k < G; ++k) {
            s[k] = s[k] + (enter[k][i] - leave[k][i]);
            out[k][i] = m[k] * s[k];
        }
    }
    for (std::size_t k = 0; k < G; ++k) sum[k] = s[k];
}

template <std::size_t W>
void lanes_step(const std::array<const double*, W>& enter, const std::array<const double*, W>& leave,
                const std::array<double*, W>& out, std::array<double, W>& sum, const std::array<double, W>& m,
                std::size_t steps) {
    constexpr std::size_t G = W < 4 ? W : 4;
    for (std::size_t k = 0; k < W; k += G)
        chains_step<G>(enter.data() + k, leave.data() + k, out.data() + k, sum.data() + k, m.data() + k, steps);
}

struct SmaDriver {
    double multiplier;
    std::uint64_t period;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        const std::size_t p = period;
        const std::size_t steps = inputs[0][0].size() > p ? inputs[0][0].size() - p : 0;
        std::array<const double*, W> enter, leave;
        std::array<double*, W> out;
        std::array<double, W> sum;
        for (std::size_t k = 0; k < W; ++k) {
            leave[k] = inputs[k][0].data();
            enter[k] = leave[k] + p;
            out[k] = outputs[k][0].data();
            sum[k] = *states[k];
        }
        std::array<double, W> m;
        m.fill(multiplier);
        lanes_step<W>(enter, leave, out, sum, m, steps);
        for (std::size_t k = 0; k < W; ++k) *states[k] = sum[k];
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::sma::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t period = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(period, 1)) return IndicatorError::NotEnoughData;
    // A NaN period is a caller's mistake, like one below 1.
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const double multiplier = 1.0 / static_cast<double>(period);

    rt::PrimeMover<N, double> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const common::Slice x = assets[i][0];
        double sum = 0.0;
        for (std::size_t j = 0; j < period; ++j) sum += x[j];
        rt::Asset<double> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - period);
        a.state = sum;
        a.id = i;
        a.lookback = period;
        a.in_pos = period;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(SmaDriver{multiplier, period});
    common::LaneResults<indicators::sma::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::sma::IndicatorState::create(assets[i][0], period, res.states[i], multiplier));
    return out;
}

}  // namespace kelvox::indicators::by_asset::sma
