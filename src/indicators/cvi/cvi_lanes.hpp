// CVI over N pairs of high and low series or N periods at once on the lane
// runners. Each unit is warmed up by the single-series warm-up, then runs in
// its own lane with the single-series operations, so every output and state
// is bit-identical to a single-series call.
//
// N pairs: the rings sit side by side in one ring of lane vectors. N periods:
// every lane stands at the same bar, so a bar's range is computed once; each
// lane keeps its own ring of its own period in a multi-ring.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/cvi/cvi.hpp"
#include "indicators/cvi/cvi_simd.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"
#include "ring_buffer/single_buffer/simd_buffer.hpp"
#include "ring_buffer/unsync_multi_buffer/multi_buffer.hpp"

namespace kelvox::indicators::cvi {

// W pairs of series of one period.
template <std::size_t W>
[[gnu::noinline]] void stream_assets(Buffer<math::LaneVector<W>>& ring, const std::array<const double*, W>& high,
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
        for (std::size_t k = 0; k < W; ++k) {
            h[k] = high[k][j];
            l[k] = low[k][j];
        }
        const V old = vals[index];
        const V now = smooth(prev, b, a, range_of(h, l));
        vals[index] = now;
        prev_idx = index;
        index = index + 1 == cap ? 0 : index + 1;
        const V o = change(now, old);
        for (std::size_t k = 0; k < W; ++k) out[k][j] = o[k];
        prev = now;
    }
    ring.index = index;
    ring.prev_idx = prev_idx;
}

// One pair of series, W periods.
template <std::size_t W>
[[gnu::noinline]] void stream_options(ring_buffer::unsync_multi_buffer::UnsyncBuffer<W>& rings, const double* high,
                                      const double* low, const std::array<double*, W>& out, std::size_t steps,
                                      const math::LaneVector<W>& a, const math::LaneVector<W>& b) {
    using V = math::LaneVector<W>;
    std::array<double*, W> vals;
    std::array<std::uint64_t, W> index = rings.index, prev_idx = rings.prev_idx;
    const std::array<std::uint64_t, W> cap = rings.capacity;
    V prev;
    for (std::size_t k = 0; k < W; ++k) {
        vals[k] = rings.vals[k].data();
        prev[k] = vals[k][prev_idx[k]];
    }
    for (std::size_t t = 0; t < steps; ++t) {
        const V range(range_of(high[t], low[t]));
        V old;
        for (std::size_t k = 0; k < W; ++k) old[k] = vals[k][index[k]];
        const V now = smooth(prev, b, a, range);
        const V o = change(now, old);
        for (std::size_t k = 0; k < W; ++k) {
            vals[k][index[k]] = now[k];
            prev_idx[k] = index[k];
            index[k] = index[k] + 1 == cap[k] ? 0 : index[k] + 1;
            out[k][t] = o[k];
        }
        prev = now;
    }
    rings.index = index;
    rings.prev_idx = prev_idx;
}

struct LaneParams {
    std::uint64_t period = 0;
    std::uint64_t min_len = 0;          // from the option as given: 3.5 needs 7 bars
    std::array<double, 2> multiplier{};  // alpha, 1 - alpha
};

// The lane description of CVI: the lane state is the ring of smoothed ranges.
struct CviDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = Buffer<double>;
    using Params = LaneParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        return Params{p, cvi::min_len(o[0]), multipliers(p)};
    }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The warm-up consumes 2p - 1 bars and keeps no history.
    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = BufferExt::init_state(in, p.period);
        s.in_pos = 2 * p.period - 1;
        s.outputs.emplace_back(in[0].size() - (2 * p.period - 1));
        return s;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> high, low;
        std::array<double*, W> out;
        std::array<const Lane*, W> rings;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.inputs[k][0].size() == b.steps && b.inputs[k][1].size() == b.steps &&
                       b.outputs[k][0].size() == b.steps,
                   "cvi: lane windows disagree");
            high[k] = b.inputs[k][0].data();
            low[k] = b.inputs[k][1].data();
            out[k] = b.outputs[k][0].data();
            rings[k] = b.lanes[k];
            ensure(rings[k]->capacity == rings[0]->capacity && rings[k]->count == rings[k]->capacity,
                   "cvi: lane rings disagree");
        }
        auto lanes = ring_buffer::single_buffer::simd_buffer::from_f64_buffers<W>(std::span<const Lane* const>(rings));
        ensure(lanes.capacity >= 1, "cvi: lane ring without slots");
        const auto [alpha, one_minus_alpha] = b.params[0]->multiplier;
        stream_assets<W>(lanes, high, low, out, b.steps, alpha, one_minus_alpha);
        cvi_simd::import::SimdBufferExt::write_states<W>(lanes, std::span<Lane* const>(b.lanes));
    }

    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        math::LaneVector<W> a, c;
        std::array<double*, W> out;
        std::array<const Lane*, W> rs;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.outputs[k][0].size() == b.steps && b.inputs[k][0].size() == b.steps &&
                       b.inputs[k][1].size() == b.steps,
                   "cvi: lane windows disagree");
            a[k] = b.params[k]->multiplier[0];
            c[k] = b.params[k]->multiplier[1];
            out[k] = b.outputs[k][0].data();
            rs[k] = b.lanes[k];
            ensure(rs[k]->capacity >= 1 && rs[k]->vals.size() == rs[k]->capacity && rs[k]->index < rs[k]->capacity &&
                       rs[k]->prev_idx < rs[k]->capacity,
                   "cvi: lane ring unusable");
        }
        auto rings =
            ring_buffer::unsync_multi_buffer::UnsyncBuffer<W>::from_buffers(std::span<const Lane* const>(rs));
        // Every lane stands at the same bar and reads the same values.
        stream_options<W>(rings, b.inputs[0][0].data(), b.inputs[0][1].data(), out, b.steps, a, c);
        auto back = rings.to_f64_buffers();
        for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = std::move(back[k]);
    }

    static State finish(const common::Inputs<2>&, const Params& p, Lane&& ring) {
        return {std::move(ring), p.multiplier};
    }
};

}  // namespace kelvox::indicators::cvi

KELVOX_LANE_ENTRY_POINTS(cvi, ::kelvox::indicators::cvi::CviDriver)
