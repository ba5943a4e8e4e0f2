// Rolling window extrema in lanes: the lane step shared by the multi-asset
// and multi-option paths of MAX, MIN and VHF, the lane form of the rolling
// state, and MAX's and MIN's lane paths for the runners (one template on
// the side description of window_extremum.hpp).
//
// Each lane has its limit u = p - 1, its new value x and the u values before
// x in its own input window. Per step, on all lanes at once: a lane is due
// when its trail equals u (its extreme is the oldest value of the previous
// window and leaves now); a new value at or beyond the extreme takes over
// with trail 0, otherwise the trail grows (a due lane's is replaced anyway).
// Then each due lane, in lane order, searches its window again: one value at
// a time from x back to the oldest (u up to 13), or in blocks of eight over
// the older values followed by the merge with x (u from 14). x wins ties, so
// without NaN every lane holds exactly what the single-series step holds.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "kernels/window_extremum.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"
#include "ring_buffer/extremum.hpp"

namespace kelvox::kernels::extremum_lanes {

using Side = ring_buffer::extremum::Side;
using Tail = ring_buffer::extremum::Tail;
using Found = ring_buffer::extremum::Found;

// Lanes search in blocks of eight from this many older values on.
inline constexpr std::uint64_t chunked_from = 14;

// A due lane's search: `older` points at the u values before x, which the
// lane's window holds right before x.
template <Side S, Tail T>
inline Found rescan_lane(const double* older, std::uint64_t u, double x) {
    namespace ex = ring_buffer::extremum;
    if (u == 0) return {x, 0};
    if (u < chunked_from) return ex::rescan_scalar<S>(std::span<const double>(older, u + 1), x);
    return ex::rescan_older<S, T>(std::span<const double>(older, u), x);
}

// One step of W lanes; `window[k] + i` is lane k's oldest value of the step.
template <Side S, Tail T, std::size_t W>
inline void step(math::LaneVector<W>& ext, math::LaneU64<W>& trail, const math::LaneU64<W>& u,
                 const math::LaneVector<W>& x, const std::array<const double*, W>& window, std::size_t i) {
    const auto due = trail == u;
    const auto take = S == Side::Max ? (x >= ext) : (x <= ext);
    ext = math::select(take, x, ext);
    trail = math::select(take, math::LaneU64<W>(std::uint64_t{0}), math::select(due, trail, trail + std::uint64_t{1}));
    std::uint32_t bits = due.bits();
    while (bits != 0) [[unlikely]] {
            const unsigned k = static_cast<unsigned>(std::countr_zero(bits));
            bits &= bits - 1;
            const Found f = rescan_lane<S, T>(window[k] + i, u[k], x[k]);
            ext[k] = f.value;
            trail[k] = f.age;
        }
}

// `steps` steps of W lanes: lane k's window starts u[k] values before its
// first new value; lane k writes its extreme to out[k][i] at step i. A leaf
// function, so the lane vectors stay in registers.
template <Side S, Tail T, std::size_t W>
[[gnu::noinline]] void run_steps(const std::array<const double*, W>& window, const std::array<double*, W>& out,
                                 const math::LaneU64<W>& u, math::LaneVector<W>& ext, math::LaneU64<W>& trail,
                                 std::size_t steps) {
    math::LaneVector<W> e = ext;
    math::LaneU64<W> tr = trail;
    std::array<const double*, W> newest;
    for (std::size_t k = 0; k < W; ++k) newest[k] = window[k] + u[k];
    for (std::size_t i = 0; i < steps; ++i) {
        math::LaneVector<W> x;
        for (std::size_t k = 0; k < W; ++k) x[k] = newest[k][i];
        step<S, T>(e, tr, u, x, window, i);
        for (std::size_t k = 0; k < W; ++k) out[k][i] = e[k];
    }
    ext = e;
    trail = tr;
}

// The extreme of the older values of a window (oldest first, at least one)
// and the newest value x, searched in blocks of K = 8 then merged with x: x
// (position older.size()) wins unless the older extreme is strictly beyond
// it. Returns (position, value).
template <Side S, int K>
std::pair<std::size_t, double> find_with_newest(std::span<const double> older, double x) {
    static_assert(K == 8, "the lane search works in blocks of eight");
    const Found f = ring_buffer::extremum::rescan_older<S>(older, x);
    return {older.size() - static_cast<std::size_t>(f.age), f.value};
}

// Lane form of kernels::window_extremum::State<Kind>: L extremes (the member Kind
// names) and their trails side by side, gathered from L scalar states and
// written back to them.
template <class Kind, std::size_t L>
struct SimdState : Kind::template Extreme<math::LaneVector<L>> {
    using Named = typename Kind::template Extreme<math::LaneVector<L>>;
    using Scalar = kernels::window_extremum::State<Kind>;

    math::LaneU64<L> trail;

    math::LaneVector<L>& values() { return this->*Named::field; }
    const math::LaneVector<L>& values() const { return this->*Named::field; }

    // Lane k from states[k]; fewer than L states is an internal error.
    static SimdState create(std::span<Scalar* const> states) {
        ensure(states.size() >= L, "extremum lanes: fewer states than lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "extremum lanes: missing state");
            s.values()[k] = states[k]->value();
            s.trail[k] = states[k]->trail;
        }
        return s;
    }

    // Lane k into states[k], k = 0 .. L - 1 in order; entries after the L-th
    // are left alone. A shorter list is written as far as it goes, then the
    // call stops.
    void write_states(std::span<Scalar* const> states) const {
        for (std::size_t k = 0; k < L; ++k) {
            ensure(k < states.size() && states[k] != nullptr, "extremum lanes: fewer states than lanes");
            states[k]->value() = values()[k];
            states[k]->trail = trail[k];
        }
    }
};

// MAX's and MIN's lane paths. Units of plain series run the single-series
// SIMD kernel instead (whole_if); the others go through the lanes. No
// warm-up runs before the lanes: each unit is
// seeded with its series' first value and trail p - 1, so its first lane step
// searches the whole first window. Output j of a unit is the extreme of
// values j .. j + p - 1.
template <class Kind>
struct ExtremumDriver {
    static constexpr std::size_t inputs = 1;
    using State = kernels::window_extremum::IndicatorState<Kind>;
    using Lane = kernels::window_extremum::State<Kind>;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return p.period; }
    // A NaN period is a caller's mistake, like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane.value() = x[0];
        s.lane.trail = p.period - 1;
        s.lookback = p.period - 1;
        s.in_pos = p.period - 1;
        s.outputs.emplace_back(x.size() - p.period + 1);
        return s;
    }

    // Gathers W lanes, runs them over the batch and writes them back; lane
    // k's window reaches back its own p - 1 values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const std::span<Lane* const> states(b.lanes.data(), W);
        SimdState<Kind, W> st = SimdState<Kind, W>::create(states);
        std::array<const double*, W> window;
        std::array<double*, W> out;
        math::LaneU64<W> u;
        for (std::size_t k = 0; k < W; ++k) {
            u[k] = b.params[k]->period - 1;
            ensure(!b.inputs[k].empty() && !b.outputs[k].empty(), "extremum lanes: lane without windows");
            ensure(b.inputs[k][0].size() >= u[k] + b.steps && b.outputs[k][0].size() >= b.steps,
                   "extremum lanes: window shorter than the step");
            window[k] = b.inputs[k][0].data();
            out[k] = b.outputs[k][0].data();
        }
        if (b.steps > 0) run_steps<Kind::side, Kind::lane_tail, W>(window, out, u, st.values(), st.trail, b.steps);
        st.write_states(states);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return State::create(in[0], st, p.period, p.period - 1);
    }

    // A unit whose series the SIMD kernel takes runs it: on such values the
    // lanes give the same outputs and the same state. A series with NaN or a
    // zero stays on the lanes, whose tail rule and searches differ there.
    static std::optional<std::pair<common::Outputs, State>> whole_if(const common::Inputs<1>& in, const Params& p,
                                                                     common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period + 1);
        const auto st = kernels::window_extremum::run_plain<Kind>(x, p.period, out.data());
        if (!st) return std::nullopt;
        common::Outputs outputs;
        outputs.push_back(std::move(out));
        return std::pair{std::move(outputs), State::create(x, *st, p.period, p.period - 1)};
    }
};

}  // namespace kelvox::kernels::extremum_lanes
