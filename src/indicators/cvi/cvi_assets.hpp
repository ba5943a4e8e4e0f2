// CVI of one period over N pairs of high and low series: each pair is warmed
// up by the single-series warm-up, then its ring runs in one lane of a lane
// ring with the single-series operations, so every output is bit-identical
// to a single-series call on that pair.
#pragma once
#include <array>
#include <span>

#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_simd.hpp"
#include "lanes/road_train.hpp"

namespace kelvox::indicators::by_asset::cvi {

namespace rt = simd_indicators::road_train;
using indicators::cvi::Buffer;

// Lane k carries series pair k through the same range_of, smooth and change steps as
// kernel::stream, but on lane vectors; W lanes share one write position and one prev slot.
template <std::size_t W>
[[gnu::noinline]] void lanes_stream(Buffer<math::LaneVector<W>>& ring, const std::array<const double*, W>& high,
                                    const std::array<const double*, W>& low, const std::array<double*, W>& out,
                                    std::size_t steps, double alpha, double one_minus_alpha) {
    using V = math::LaneVector<W>;
    const V a(alpha), b(one_minus_alpha);
    V* vals = ring.vals.data();
    const std::uint64_t cap = ring.capacity;
    std::uint64_t index = ring.index, prev_idx = ring.prev_idx;
    V prev = vals[prev_idx];
    for (std::size_t j = 0; j < steps; ++j) {
        V h, l;
        // Bar j is gathered lane by lane, since each lane reads its own pair of series.
        for (std::size_t k = 0; k < W; ++k) {
            h[k] = high[k][j];
            l[k] = low[k][j];
        }
        // All lanes read and overwrite the same slot, so each lane's value cap steps back must sit
        // at index.
        const V old = vals[index];
        const V now = indicators::cvi::smooth(prev, b, a, indicators::cvi::range_of(h, l));
        vals[index] = now;
        prev_idx = index;
        index = index + 1 == cap ? 0 : index + 1;
        const V o = indicators::cvi::change(now, old);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
        prev = now;
    }
    // The positions are stored back so the scatter after the call sees where the next write goes.
    ring.index = index;
    ring.prev_idx = prev_idx;
}

// Holds the multipliers of the single period shared by every asset; next_run receives the window
// of W lanes to advance.
struct CviDriver {
    double alpha;
    double one_minus_alpha;

    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<Buffer<double>, W>& states, const rt::LaneParams<rt::NoParams, W>&) const {
        // Lane 0's high series sets the step count, and every lane's inputs and outputs must match
        // it.
        const std::size_t steps = inputs[0][0].size();
        std::array<const double*, W> high, low;
        std::array<double*, W> out;
        std::array<const Buffer<double>*, W> rings;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(inputs[k][0].size() == steps && inputs[k][1].size() == steps && outputs[k][0].size() == steps,
                   "cvi: lane windows disagree");
            high[k] = inputs[k][0].data();
            low[k] = inputs[k][1].data();
            out[k] = outputs[k][0].data();
            rings[k] = states[k];
            // Rings of unequal capacity, or not yet full, cannot share the lane ring and are
            // refused here.
            ensure(rings[k]->capacity == rings[0]->capacity && rings[k]->count == rings[k]->capacity,
                   "cvi: lane rings disagree");
        }
        // The W double rings are gathered into one lane ring, streamed, then written back into the
        // lane states so each asset's ring carries on.
        auto lanes = ring_buffer::single_buffer::simd_buffer::from_f64_buffers<W>(
            std::span<const Buffer<double>* const>(rings));
        ensure(lanes.capacity >= 1, "cvi: lane ring without slots");
        lanes_stream<W>(lanes, high, low, out, steps, alpha, one_minus_alpha);
        cvi_simd::import::SimdBufferExt::write_states<W>(lanes, std::span<Buffer<double>* const>(states));
    }
};

template <std::size_t N>
Result<common::LaneResults<indicators::cvi::IndicatorState>> indicator_by_assets(
    const std::array<common::Inputs<2>, N>& assets, std::span<const double> options, common::OptionalOutputs = {}) {
    // An empty options span is refused before options[0] is read.
    if (options.empty()) return IndicatorError::InvalidOptions;
    const double v = options[0];
    // The minimum length comes from the option as given, twice the value truncated, so 3.5 asks
    // for 7 bars before the period is derived.
    const std::uint64_t m = indicators::cvi::min_len(v);
    for (const auto& a : assets)
        if (auto st = common::validate_inputs(a, m); !st) return st.error();
    // Lengths first, then the period; a NaN period fails here too.
    if (!(v >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t p = math::to_period(v);
    const auto mult = indicators::cvi::multipliers(p);

    rt::PrimeMover<N, Buffer<double>> mover;
    for (std::size_t i = 0; i < N; ++i) {
        rt::Asset<Buffer<double>> a;
        a.inputs = {assets[i][0], assets[i][1]};
        a.outputs.emplace_back(assets[i][0].size() - (2 * p - 1));
        // The warm-up consumes bars 0 .. 2p - 2, so lane streaming starts at in_pos 2p - 1 with no
        // look-back, one output per remaining bar.
        a.state = indicators::cvi::BufferExt::init_state(assets[i], p);
        a.id = i;
        a.lookback = 0;
        a.in_pos = 2 * p - 1;
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(CviDriver{mult[0], mult[1]});
    common::LaneResults<indicators::cvi::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Each asset's state pairs its ring with the shared multipliers, the pair
    // IndicatorState::validate checks against the ring's capacity.
    for (std::size_t i = 0; i < N; ++i) out.second.push_back({std::move(res.states[i]), mult});
    return out;
}

}  // namespace kelvox::indicators::by_asset::cvi
