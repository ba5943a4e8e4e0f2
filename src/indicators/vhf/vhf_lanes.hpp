// VHF over N series or N periods at once on the lane runners: a unit of
// plain values runs the single-series SIMD route; any other is warmed up by
// the single-series warm-up, then its steady steps run in lanes, every lane
// with its own period and window. Every lane does the single-series step:
// the two extremum updates (searches only for due lanes), the sum advanced
// by the newest difference minus the leaving one, then the ratio.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "indicators/max/max_simd.hpp"
#include "indicators/min/min_simd.hpp"
#include "indicators/vhf/vhf.hpp"
#include "kernels/extremum_lanes.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::vhf {

// Lane form of vhf::State: L states side by side.
template <std::size_t L>
struct SimdState {
    min_simd::SimdState<L> min_state;
    max_simd::SimdState<L> max_state;
    math::LaneVector<L> sum;

    // Lane k from states[k]; a list of another length than L is an internal error.
    static SimdState create(std::span<vhf::State* const> states) {
        ensure(states.size() == L, "vhf lanes: states do not match the lanes");
        SimdState s;
        for (std::size_t k = 0; k < L; ++k) {
            ensure(states[k] != nullptr, "vhf lanes: missing state");
            s.min_state.min[k] = states[k]->min_state.min;
            s.min_state.trail[k] = states[k]->min_state.trail;
            s.max_state.max[k] = states[k]->max_state.max;
            s.max_state.trail[k] = states[k]->max_state.trail;
            s.sum[k] = states[k]->sum;
        }
        return s;
    }

    // Lane k back into states[k]; a list longer than L is an internal error.
    void write_states(std::span<vhf::State* const> states) const {
        ensure(states.size() <= L, "vhf lanes: more states than lanes");
        for (std::size_t k = 0; k < states.size(); ++k) {
            ensure(states[k] != nullptr, "vhf lanes: missing state");
            states[k]->min_state = {min_state.min[k], min_state.trail[k]};
            states[k]->max_state = {max_state.max[k], max_state.trail[k]};
            states[k]->sum = sum[k];
        }
    }
};

// `steps` steps of W lanes; lane k's window holds p_k + 1 consumed values
// before its first new value, and it writes out[k][i] at step i. A leaf
// function, so the lane vectors stay in registers.
template <std::size_t W>
[[gnu::noinline]] void run_lanes(const std::array<const double*, W>& window, const std::array<double*, W>& out,
                                 const std::array<std::uint64_t, W>& period, SimdState<W>& st, std::size_t steps) {
    using kernels::extremum_lanes::Side;
    using kernels::extremum_lanes::Tail;
    using V = math::LaneVector<W>;
    math::LaneU64<W> u;
    std::array<const double*, W> older;  // oldest value of the window ending at the step's new value, at step 0
    std::array<const double*, W> newest;
    std::array<const double*, W> before;  // the value before the new one
    for (std::size_t k = 0; k < W; ++k) {
        u[k] = period[k] - 1;
        older[k] = window[k] + 2;
        newest[k] = window[k] + period[k] + 1;
        before[k] = window[k] + period[k];
    }
    V mn = st.min_state.min, mx = st.max_state.max, sum = st.sum;
    math::LaneU64<W> tmn = st.min_state.trail, tmx = st.max_state.trail;
    const V eps(floor_divisor);
    for (std::size_t i = 0; i < steps; ++i) {
        V x, prev, enter, leave;
        for (std::size_t k = 0; k < W; ++k) {
            x[k] = newest[k][i];
            prev[k] = before[k][i];
            leave[k] = window[k][i];
            enter[k] = window[k][i + 1];
        }
        kernels::extremum_lanes::step<Side::Min, Tail::Ordered>(mn, tmn, u, x, older, i);
        kernels::extremum_lanes::step<Side::Max, Tail::Ordered>(mx, tmx, u, x, older, i);
        sum = sum + (math::abs(x - prev) - math::abs(enter - leave));
        const V r = (mx - mn) / math::select(sum >= eps, sum, eps);
        for (std::size_t k = 0; k < W; ++k) out[k][i] = r[k];
    }
    st.min_state.min = mn;
    st.min_state.trail = tmn;
    st.max_state.max = mx;
    st.max_state.trail = tmx;
    st.sum = sum;
}

// The lane description of VHF: the lane state is vhf::State.
struct VhfDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = vhf::State;
    using Options = vhf::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period);
        lanes::Seed<Lane> s;
        s.lane = init_state(x, p.period, std::span<double>(out.data(), out.size()));
        s.outputs.push_back(std::move(out));
        s.lookback = p.period + 1;
        s.in_pos = p.period + 1;
        s.out_pos = 1;  // slot 0 came from the warm-up
        return s;
    }

    // Gathers W lanes, runs them over the batch and writes them back.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<Lane*, W> states;
        std::array<const double*, W> window;
        std::array<double*, W> out;
        std::array<std::uint64_t, W> period;
        for (std::size_t k = 0; k < W; ++k) {
            states[k] = &b.lane(k);
            period[k] = b.param(k).period;
            window[k] = b.input(k, 0).data();
            out[k] = b.output(k, 0).data();
        }
        SimdState<W> st = SimdState<W>::create(states);
        if (b.steps > 0) run_lanes<W>(window, out, period, st, b.steps);
        st.write_states(states);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return IndicatorState::create(st, in[0], p.period);
    }

    // A unit whose values after the first are plain runs the single-series
    // route on the SIMD extremum kernel: the lanes give the same outputs and
    // state there. The others stay on the lanes.
    static std::optional<std::pair<common::Outputs, State>> whole_if(const common::Inputs<1>& in, const Params& p,
                                                                     common::OptionalOutputs) {
        const common::Slice x = in[0];
        common::Vec out(x.size() - p.period);
        vhf::State st;
        if (!run_whole(x, p.period, out.data(), st)) return std::nullopt;
        common::Outputs outputs;
        outputs.push_back(std::move(out));
        return std::pair{std::move(outputs), IndicatorState::create(st, x, p.period)};
    }
};

}  // namespace kelvox::indicators::vhf

KELVOX_LANE_ENTRY_POINTS(vhf, ::kelvox::indicators::vhf::VhfDriver)
