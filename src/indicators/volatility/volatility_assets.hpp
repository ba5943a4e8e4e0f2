// VOLATILITY of one period over N series at once: each series is seeded by
// the single-series seed and then streams in its own lane with exactly the
// single-series operations, so every output is bit-identical to a
// single-series call on that series.
#pragma once
#include <array>
#include <span>

#include "lanes/road_train.hpp"
#include "indicators/volatility/volatility_simd.hpp"
#include "indicators/volatility/volatility.hpp"

namespace kelvox::indicators::by_asset::volatility {

namespace rt = simd_indicators::road_train;
using indicators::volatility::State;

// Each step gathers lane k's x[k][j] and forms its return against that lane's previous input. The
// return goes into the slot at index, one position for every lane since all share one period. The
// sums slide by the entering and leaving return, and the scaled deviation is scattered to
// out[k][j]. The ring must be full so the replaced slot holds the return leaving the window.
template <std::size_t W>
[[gnu::noinline]] void lanes_stream(volatility_simd::assets::SimdState<W>& s, const std::array<const double*, W>& x,
                                    const std::array<double*, W>& out, std::size_t steps, double multiplier) {
    using V = math::LaneVector<W>;
    const V m(multiplier);
    V sum = s.sum, sum_sq = s.sum_sq, prev = s.prev_real;
    V* vals = s.buffer.vals.data();
    const std::uint64_t cap = s.buffer.capacity;
    std::uint64_t index = s.buffer.index, prev_idx = s.buffer.prev_idx;
    for (std::size_t j = 0; j < steps; ++j) {
        V xv;
        for (std::size_t k = 0; k < W; ++k) xv[k] = x[k][j];
        const V r = (xv - prev) / prev;
        const V old = vals[index];
        vals[index] = r;
        // prev_idx follows the slot just written, the newest return, as the single-series ring
        // records it.
        prev_idx = index;
        index = index + 1 == cap ? 0 : index + 1;
        indicators::volatility::slide(sum, sum_sq, r, old);
        const V o = indicators::volatility::output_of(sum, sum_sq, m);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
        prev = xv;
    }
    s.sum = sum;
    s.sum_sq = sum_sq;
    s.prev_real = prev;
    s.buffer.index = index;
    s.buffer.prev_idx = prev_idx;
}

struct VolatilityDriver {
    double multiplier;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<State, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        // Lane 0's window length sets the step count; any lane that differs fails the run.
        const std::size_t steps = inputs[0][0].size();
        std::array<const double*, W> x;
        std::array<double*, W> out;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == steps && outputs[k][0].size() == steps, "volatility: lane windows disagree");
            x[k] = inputs[k][0].data();
            out[k] = outputs[k][0].data();
        }
        auto lanes = volatility_simd::assets::SimdState<W>::create(std::span<State* const>(states));
        // The step indexes vals by position, so a ring without slots or with fewer slots than its
        // capacity is refused before any write.
        ensure(lanes.buffer.capacity >= 1 && lanes.buffer.vals.size() == lanes.buffer.capacity,
               "volatility: lane ring unusable");
        lanes_stream<W>(lanes, x, out, steps, multiplier);
        lanes.write_states(std::span<State* const>(states));
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::volatility::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<1>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    if (options.empty()) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(options[0]);
    // Each series needs p + 2 values, the seed's p + 1 plus one to stream; sat_add keeps a huge
    // period from wrapping.
    for (const auto& a : assets)
        if (a[0].size() < math::sat_add(p, 2)) return IndicatorError::NotEnoughData;
    // Lengths first, then the period; a NaN period fails here too.
    if (!(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const double m = 1.0 / static_cast<double>(p);

    rt::PrimeMover<N, State> mover;
    for (std::size_t i = 0; i < N; ++i) {
        const common::Slice x = assets[i][0];
        rt::Asset<State> a;
        a.inputs = {x};
        // The seed consumes x[0 .. p], so the rest give one output each: 10 values with period 3
        // give 10 - 3 - 1 = 6.
        a.outputs.emplace_back(x.size() - p - 1);
        a.state = State::init_state(x, p);
        a.id = i;
        a.lookback = 0;
        // Streaming starts right after the seed, at x[p + 1], with no extra history.
        a.in_pos = p + 1;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(VolatilityDriver{m});
    common::LaneResults<indicators::volatility::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Every returned state carries the same multiplier 1 / p as a single-series state.
    for (std::size_t i = 0; i < N; ++i) out.second.push_back({std::move(res.states[i]), m});
    return out;
}

}  // namespace kelvox::indicators::by_asset::volatility
