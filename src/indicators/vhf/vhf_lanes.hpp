// VHF over N series or N periods at once on the lane runners: a unit of
// plain values runs the single-series SIMD route; any other is warmed up by
// the single-series warm-up, then its steady steps run in lanes, every lane
// with its own period and window.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "indicators/vhf/vhf.hpp"
#include "indicators/vhf/vhf_simd.hpp"
#include "lanes/runner.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::vhf {

// The lane description of VHF: the lane state is vhf::State.
struct VhfDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = vhf::State;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    // Saturating: a huge period reads as too little data, never as a wrapped 0.
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    // A NaN period is a caller's mistake, like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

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
        const std::span<Lane* const> states(b.lanes.data(), W);
        vhf_simd::SimdState<W> st = vhf_simd::SimdState<W>::create(states);
        std::array<const double*, W> window;
        std::array<double*, W> out;
        std::array<std::uint64_t, W> period;
        for (std::size_t k = 0; k < W; ++k) {
            period[k] = b.params[k]->period;
            ensure(!b.inputs[k].empty() && !b.outputs[k].empty(), "vhf lanes: lane without windows");
            ensure(period[k] >= 1 && b.inputs[k][0].size() >= period[k] + 1 + b.steps &&
                       b.outputs[k][0].size() >= b.steps,
                   "vhf lanes: window shorter than the step");
            window[k] = b.inputs[k][0].data();
            out[k] = b.outputs[k][0].data();
        }
        if (b.steps > 0) vhf_simd::run<W>(window, out, period, st, b.steps);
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
