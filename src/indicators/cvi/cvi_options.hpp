// CVI of one pair of high and low series for N periods at once. Every lane
// stands at the same bar, so a bar's range is computed once; each lane keeps
// its own ring of its own period in a multi-ring, and its arithmetic is the
// single-series step, so every set gets its single-series outputs and state.
#pragma once
#include <algorithm>
#include <array>
#include <span>

#include "indicators/cvi/cvi.hpp"
#include "lanes/road_train.hpp"
#include "ring_buffer/unsync_multi_buffer/multi_buffer.hpp"

namespace kelvox::indicators::by_option::cvi {

namespace rt = simd_indicators::road_train;
using indicators::cvi::Buffer;

// alpha and 1 - alpha of one option set.
using Params = std::array<double, 2>;

// Advances W rings, each with its own capacity, over `steps` bars of one high/low pair. Each
// lane's write index and previous index are copied into locals for speed and stored back at the
// end, so the rings' positions are only current once the function returns.
template <std::size_t W>
[[gnu::noinline]] void lanes_stream(ring_buffer::unsync_multi_buffer::UnsyncBuffer<W>& rings, const double* high,
                                    const double* low, const std::array<double*, W>& out, std::size_t steps,
                                    const math::LaneVector<W>& a, const math::LaneVector<W>& b) {
    using V = math::LaneVector<W>;
    std::array<double*, W> vals;
    std::array<std::uint64_t, W> index = rings.index, prev_idx = rings.prev_idx;
    const std::array<std::uint64_t, W> cap = rings.capacity;
    V prev;
    for (std::size_t k = 0; k < W; ++k) {
        // prev starts from each ring's prev_idx slot, the smoothed value written last, so the
        // first new bar continues the stored chain.
        vals[k] = rings.vals[k].data();
        prev[k] = vals[k][prev_idx[k]];
    }
    for (std::size_t t = 0; t < steps; ++t) {
        const V range(indicators::cvi::range_of(high[t], low[t]));
        V old;
        // The slot at the write index is the one this loop last wrote cap bars ago, so it is read
        // before it is overwritten.
        for (std::size_t k = 0; k < W; ++k) old[k] = vals[k][index[k]];
        const V now = indicators::cvi::smooth(prev, b, a, range);
        const V o = indicators::cvi::change(now, old);
        for (std::size_t k = 0; k < W; ++k) {
            vals[k][index[k]] = now[k];
            prev_idx[k] = index[k];
            // This wraps without a modulo; with cap 3 the index runs 0, 1, 2, 0.
            index[k] = index[k] + 1 == cap[k] ? 0 : index[k] + 1;
            out[k][t] = o[k];
        }
        prev = now;
    }
    // Only index and prev_idx change outside the value slots, so these two writes finish the ring
    // state.
    rings.index = index;
    rings.prev_idx = prev_idx;
}

// Checks every lane, gathers each lane's alpha and 1 - alpha, joins the lane rings into one
// multi-ring, streams all lanes together, then splits the rings back into the lane states.
struct CviDriver {
    template <std::size_t W>
    void next_run(const rt::LaneInputs<W>& inputs, const rt::LaneOutputs<W>& outputs,
                  const rt::LaneStates<Buffer<double>, W>& states, const rt::LaneParams<Params, W>& params) const {
        // Lane 0's output length sets the step count, and every other lane must match it.
        const std::size_t steps = outputs[0][0].size();
        math::LaneVector<W> a, b;
        std::array<double*, W> out;
        std::array<const Buffer<double>*, W> rs;
        for (std::size_t k = 0; k < W; ++k) {
            ensure(params[k] != nullptr, "cvi: option lane without parameters");
            ensure(outputs[k][0].size() == steps && inputs[k][0].size() == steps && inputs[k][1].size() == steps,
                   "cvi: lane windows disagree");
            a[k] = (*params[k])[0];
            b[k] = (*params[k])[1];
            out[k] = outputs[k][0].data();
            rs[k] = states[k];
            // The ring positions are used as raw indices in lanes_stream, so capacity, size and
            // both positions are tested here first.
            ensure(rs[k]->capacity >= 1 && rs[k]->vals.size() == rs[k]->capacity && rs[k]->index < rs[k]->capacity &&
                       rs[k]->prev_idx < rs[k]->capacity,
                   "cvi: lane ring unusable");
        }
        auto rings = ring_buffer::unsync_multi_buffer::UnsyncBuffer<W>::from_buffers(
            std::span<const Buffer<double>* const>(rs));
        // Every lane stands at the same bar and reads the same values.
        lanes_stream<W>(rings, inputs[0][0].data(), inputs[0][1].data(), out, steps, a, b);
        // Each lane's state is replaced by its advanced ring, which carries the new positions.
        auto back = rings.to_f64_buffers();
        for (std::size_t k = 0; k < W; ++k) *states[k] = std::move(back[k]);
    }
};

// Each option set's first value is its period. min_len is the largest over all sets, so a single
// input check covers the longest warm-up. An empty set fails before the inputs are looked at.
template <std::size_t N>
Result<common::LaneResults<indicators::cvi::IndicatorState>> indicator_by_options(
    const common::Inputs<2>& inputs, const std::array<std::span<const double>, N>& option_sets,
    common::OptionalOutputs = {}) {
    std::uint64_t min_len = 0;
    for (std::size_t k = 0; k < N; ++k) {
        if (option_sets[k].empty()) return IndicatorError::InvalidOptions;
        min_len = std::max(min_len, indicators::cvi::min_len(option_sets[k][0]));
    }
    if (auto st = common::validate_inputs(inputs, min_len); !st) return st.error();
    for (std::size_t k = 0; k < N; ++k)
        if (!(option_sets[k][0] >= 1.0)) return IndicatorError::InvalidOptions;
    std::array<std::uint64_t, N> periods{};
    std::array<Params, N> params{};
    for (std::size_t k = 0; k < N; ++k) {
        periods[k] = math::to_period(option_sets[k][0]);
        params[k] = indicators::cvi::multipliers(periods[k]);
    }

    rt::PrimeMover<N, Buffer<double>, Params> mover;
    for (std::size_t k = 0; k < N; ++k) {
        const std::uint64_t p = periods[k];
        rt::Asset<Buffer<double>, Params> a;
        a.inputs = {inputs[0], inputs[1]};
        // A period p gives n - (2p - 1) outputs, starting at input 2p - 1 (in_pos); for example, n
        // = 20 and p = 5 give 11 outputs, the first from input 9.
        a.outputs.emplace_back(inputs[0].size() - (2 * p - 1));
        a.state = indicators::cvi::BufferExt::init_state(inputs, p);
        a.id = k;
        // The ring state holds all the history a step needs, so windows carry no earlier bars.
        a.lookback = 0;
        a.in_pos = 2 * p - 1;
        // The pointer refers to the local params array, which stays alive until drive returns.
        a.params = &params[k];
        mover.add_asset(std::move(a));
    }
    auto res = std::move(mover).drive(CviDriver{});
    common::LaneResults<indicators::cvi::IndicatorState> out;
    out.first = std::move(res.outputs);
    out.second.reserve(N);
    // Each lane's final ring is paired with that lane's own multipliers.
    for (std::size_t k = 0; k < N; ++k) out.second.push_back({std::move(res.states[k]), params[k]});
    return out;
}

}  // namespace kelvox::indicators::by_option::cvi
