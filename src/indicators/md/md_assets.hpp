// MD of one period over N series at once. The lanes transpose each batch's
// windows once and then run every term of the deviation pass as one lane
// operation. Unlike the single-series path, each window's deviation is the
// plain left-to-right sum and every value is floored at the double epsilon
// (a NaN deviation gives the floor); states continue with the single-series
// rules.
#pragma once
#include <array>
#include <span>
#include <vector>

#include "indicators/md/md.hpp"
#include "lanes/road_train.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::by_asset::md {

namespace rt = simd_indicators::road_train;

inline constexpr double md_floor = 2.220446049250313e-16;

// Each window's deviation is one left-to-right chain of p additions; four
// consecutive windows are summed side by side so that their independent
// chains overlap (each chain keeps its own order, so the bits do not change).
template <std::size_t W, bool WithSma>
[[gnu::noinline]] math::LaneVector<W> lanes_walk(const math::LaneVector<W>* win, std::size_t p, std::size_t steps,
                                                 math::LaneVector<W> sum, const math::LaneVector<W>& m,
                                                 const std::array<double*, W>& md_out,
                                                 const std::array<double*, W>& sma_out) {
    using V = math::LaneVector<W>;
    constexpr std::size_t G = 4;
    const V floor_v(md_floor);
    std::size_t i = 0;
    for (; i < steps; i += G) {
        const std::size_t g = steps - i < G ? steps - i : G;
        std::array<V, G> mean, dev;
        for (std::size_t j = 0; j < g; ++j) {
            sum = sum + (win[p + i + j] - win[i + j]);
            mean[j] = sum * m;
            dev[j] = V(0.0);
        }
        if (g == G) {
            for (std::size_t k = 1; k <= p; ++k)
                for (std::size_t j = 0; j < G; ++j) dev[j] = dev[j] + math::abs(win[i + j + k] - mean[j]);
        } else {
            for (std::size_t j = 0; j < g; ++j)
                for (std::size_t k = 1; k <= p; ++k) dev[j] = dev[j] + math::abs(win[i + j + k] - mean[j]);
        }
        for (std::size_t j = 0; j < g; ++j) {
            const V v = math::max_num(dev[j] * m, floor_v);
            for (std::size_t k = 0; k < W; ++k) {
                md_out[k][i + j] = v[k];
                if constexpr (WithSma) sma_out[k][i + j] = mean[j][k];
            }
        }
    }
    return sum;
}

struct MdDriver {
    double multiplier;
    std::uint64_t period;
    bool sma;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<double, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        const std::size_t p = period;
        const std::size_t c = inputs[0][0].size();
        const std::size_t steps = c > p ? c - p : 0;
        std::vector<math::LaneVector<W>> win(c);
        std::array<double*, W> md_out, sma_out;
        math::LaneVector<W> sum;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == c && outputs[k][0].size() >= steps, "md: lane windows disagree");
            const double* x = inputs[k][0].data();
            for (std::size_t j = 0; j < c; ++j) win[j][k] = x[j];
            md_out[k] = outputs[k][0].data();
            sma_out[k] = outputs[k][1].data();
            sum[k] = *states[k];
        }
        const math::LaneVector<W> m(multiplier);
        sum = sma ? lanes_walk<W, true>(win.data(), p, steps, sum, m, md_out, sma_out)
                  : lanes_walk<W, false>(win.data(), p, steps, sum, m, md_out, sma_out);
        for (std::size_t k = 0; k < W; ++k) *states[k] = sum[k];
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::md::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs sel = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(p, 1)) return IndicatorError::NotEnoughData;
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const bool with_sma = sel.get(0);
    const double m = 1.0 / static_cast<double>(p);

    rt::PrimeMover<N, double> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const common::Slice x = assets[i][0];
        double sum = 0.0;
        for (std::size_t j = 0; j < p; ++j) sum = sum + x[j];
        rt::Asset<double> a;
        a.inputs = {x};
        a.outputs.emplace_back(x.size() - p);
        a.outputs.emplace_back(with_sma ? x.size() - p : 0);
        a.state = sum;
        a.id = i;
        a.lookback = p;
        a.in_pos = p;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(MdDriver{m, p, with_sma});
    common::LaneResults<indicators::md::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    for (std::size_t i = 0; i < N; ++i)
        out.second.push_back(indicators::md::IndicatorState::create(assets[i][0], p, res.states[i], m));
    return out;
}

}  // namespace kelvox::indicators::by_asset::md
