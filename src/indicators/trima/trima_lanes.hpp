// TRIMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up sums; the steady phase runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the bits
// a single-series call gives. Periods 1 and 2 (no lead part) take the
// single-series step of their own, lane by lane.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/trima/trima.hpp"
#include "indicators/trima/trima_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trima {

// G windows of periods of 3 and more, each with its three sums. The lanes'
// windows are separate arrays, so the sums are independent chains kept in
// registers; every update reads the sums from before the step, as in the
// single-series step. A leaf function, so the chains never have to survive a
// call.
template <std::size_t G>
[[gnu::noinline]] void chains_step(const std::array<const double*, G>& v, const std::array<const double*, G>& xs,
                                   const std::array<const double*, G>& as, const std::array<const double*, G>& bs,
                                   const std::array<double*, G>& out, std::array<State, G>& st,
                                   const std::array<double, G>& m, std::size_t steps) {
    std::array<double, G> ws, ls, ts;
    for (std::size_t k = 0; k < G; ++k) {
        ws[k] = st[k].weight_sum;
        ls[k] = st[k].lead_sum;
        ts[k] = st[k].trail_sum;
    }
    for (std::size_t i = 0; i < steps; ++i)
        for (std::size_t k = 0; k < G; ++k) {
            const double x = xs[k][i];
            const double full = ws[k] + x;
            out[k][i] = m[k] * full;
            ws[k] = full + ((ls[k] + x) - ts[k]);
            ts[k] = ts[k] + (as[k][i] - v[k][i]);
            ls[k] = (ls[k] + x) - bs[k][i];
        }
    for (std::size_t k = 0; k < G; ++k) st[k] = State{ws[k], ls[k], ts[k]};
}

// The lane description of TRIMA: the lane state is the three sums.
struct TrimaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = trima::State;
    using Params = trima::Params;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return params_for(math::to_period(o[0]));
    }
    static std::uint64_t min_len(const Params& p) { return p.period; }
    // Tested after the lengths: a NaN period (truncated to 0) passes every
    // length and is refused here.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x, p.period);
        s.lookback = p.period - 1;
        s.in_pos = p.period - 1;
        s.outputs.emplace_back(x.size() - p.period + 1);
        return s;
    }

    // Each lane reads its own window: p - 1 history values, then the step's
    // new values. Lanes of periods 3 and more run as chains in groups of four
    // (then two, then one); periods 1 and 2 take their own step.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        auto s = trima_simd::SimdState<W>::create(b.lanes);
        std::array<std::size_t, W> general{};
        std::size_t count = 0;
        for (std::size_t k = 0; k < W; ++k) {
            const Params& p = *b.params[k];
            const auto w = b.inputs[k][0];
            ensure(p.period >= 1 && w.size() == p.period - 1 + b.steps && b.outputs[k][0].size() == b.steps,
                   "trima: windows of another length");
            if (p.period <= 2)
                s.set_lane(k, advance(w.data(), b.outputs[k][0].data(), b.steps, p, s.lane(k)));
            else
                general[count++] = k;
        }
        std::size_t done = 0;
        const auto group = [&]<std::size_t G>() {
            std::array<const double*, G> v, xs, as, bs;
            std::array<double*, G> out;
            std::array<Lane, G> st;
            std::array<double, G> m;
            for (std::size_t j = 0; j < G; ++j) {
                const std::size_t k = general[done + j];
                const Params& p = *b.params[k];
                v[j] = b.inputs[k][0].data();
                xs[j] = v[j] + (p.period - 1);
                as[j] = v[j] + p.trail_offset;
                bs[j] = v[j] + p.lead_offset;
                out[j] = b.outputs[k][0].data();
                st[j] = s.lane(k);
                m[j] = p.multiplier;
            }
            chains_step<G>(v, xs, as, bs, out, st, m, b.steps);
            for (std::size_t j = 0; j < G; ++j) s.set_lane(general[done + j], st[j]);
            done += G;
        };
        if constexpr (W >= 4)
            while (count - done >= 4) group.template operator()<4>();
        if constexpr (W >= 2)
            if (count - done >= 2) group.template operator()<2>();
        if (count - done >= 1) group.template operator()<1>();
        s.write_states(b.lanes);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return IndicatorState::create(in[0], lane, p.period, p.multiplier);
    }
};

}  // namespace kelvox::indicators::trima

KELVOX_LANE_ENTRY_POINTS(trima, ::kelvox::indicators::trima::TrimaDriver)
