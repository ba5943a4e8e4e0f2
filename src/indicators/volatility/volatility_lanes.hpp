// VOLATILITY over N series or N periods at once on the lane runners. Each
// unit is seeded by the single-series seed and then streams in its own lane
// with exactly the single-series operations, so every output is
// bit-identical to a single-series call.
//
// N series: the rings sit side by side in one ring of lane vectors. N
// periods: all lanes stand at the same series position, so each step's
// return is computed once; each lane then slides its own ring of its own
// period and its own sums.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/volatility/volatility.hpp"
#include "indicators/volatility/volatility_simd.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::volatility {

// W series of one period.
template <std::size_t W>
[[gnu::noinline]] void stream_assets(volatility_simd::assets::SimdState<W>& s, const std::array<const double*, W>& x,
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
        prev_idx = index;
        index = index + 1 == cap ? 0 : index + 1;
        slide(sum, sum_sq, r, old);
        const V o = output_of(sum, sum_sq, m);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
        prev = xv;
    }
    s.sum = sum;
    s.sum_sq = sum_sq;
    s.prev_real = prev;
    s.buffer.index = index;
    s.buffer.prev_idx = prev_idx;
}

// One series, W periods.
template <std::size_t W>
[[gnu::noinline]] void stream_options(volatility_simd::options::SimdState<W>& s, const double* x,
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
            index[k] = index[k] + 1 == cap[k] ? 0 : index[k] + 1;
        }
        slide(sum, sum_sq, V(r), old);
        const V o = output_of(sum, sum_sq, m);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
    }
    s.sum = sum;
    s.sum_sq = sum_sq;
    s.prev_real = prev;
    for (std::size_t k = 0; k < W; ++k) {
        s.rings.prev_idx[k] = index[k] == 0 ? cap[k] - 1 : index[k] - 1;
        s.rings.index[k] = index[k];
    }
}

struct LaneParams {
    std::uint64_t period = 0;
    double multiplier = 0.0;  // 1 / period
};

// The lane description of VOLATILITY: the lane state is the single-series
// state (ring of returns, running sums, last input).
struct VolatilityDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = volatility::State;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, p ? 1.0 / static_cast<double>(p) : 0.0};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 2); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The seed consumes p + 1 values and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x, p.period);
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> x;
        std::array<double*, W> out;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.inputs[k][0].size() == b.steps && b.outputs[k][0].size() == b.steps,
                   "volatility: lane windows disagree");
            x[k] = b.inputs[k][0].data();
            out[k] = b.outputs[k][0].data();
        }
        auto lanes = volatility_simd::assets::SimdState<W>::create(std::span<Lane* const>(b.lanes));
        ensure(lanes.buffer.capacity >= 1 && lanes.buffer.vals.size() == lanes.buffer.capacity,
               "volatility: lane ring unusable");
        stream_assets<W>(lanes, x, out, b.steps, b.params[0]->multiplier);
        lanes.write_states(std::span<Lane* const>(b.lanes));
    }

    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        std::array<std::uint64_t, W> periods{};
        math::LaneVector<W> m;
        std::array<double*, W> out;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.outputs[k][0].size() == b.steps && b.inputs[k][0].size() == b.steps,
                   "volatility: lane windows disagree");
            periods[k] = b.params[k]->period;
            m[k] = b.params[k]->multiplier;
            out[k] = b.outputs[k][0].data();
        }
        auto lanes = volatility_simd::options::SimdState<W>::create(std::span<Lane* const>(b.lanes), periods);
        // Every lane stands at the same position and reads the same values.
        stream_options<W>(lanes, b.inputs[0][0].data(), out, b.steps, m);
        lanes.write_states(std::span<Lane* const>(b.lanes));
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& st) { return {std::move(st), p.multiplier}; }
};

}  // namespace kelvox::indicators::volatility

KELVOX_LANE_ENTRY_POINTS(volatility, ::kelvox::indicators::volatility::VolatilityDriver)
