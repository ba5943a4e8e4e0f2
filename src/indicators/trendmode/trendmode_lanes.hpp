// Trend mode over N series or N alphas at once on the lane runners. Each
// unit warms up with the single-series warm-up. Over N series the homodyne
// steps run in lanes of four with the lane arctangent (values agree with the
// single-series ones to its accuracy); over one series all alphas share one
// homodyne, stepped once per bar with the C library's arctangent and written
// back into every unit, so those lanes give the single-series bits. Each
// unit's cyber cycle and peak run the single-series step.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "indicators/trendmode/trendmode.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trendmode {

namespace hs = homodynediscriminator_simd;

struct Params {
    double alpha = 0.0;
    cc::Multipliers multipliers{};
};

// G groups of V series, the homodyne steps in lanes, each series' cycle and
// peak on its own.
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void asset_lanes(hs::SimdState<V>* h, State* const* st, const Params* const* p,
                                   const double* const* in, const Areas* out, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t g = 0; g < G; ++g) {
            math::LaneVector<V> x;
            for (std::size_t k = 0; k < V; ++k) x[k] = in[g * V + k][i];
            const math::LaneVector<V> sp = hd::step(h[g], x, hs::LaneAtan{}).smooth_period;
            for (std::size_t k = 0; k < V; ++k) {
                const std::size_t lane = g * V + k;
                const Params& q = *p[lane];
                out[lane].put(i, trend_step(st[lane]->cc, st[lane]->pk, x[k],
                                            bar_multipliers(q.alpha, q.multipliers, sp[k])));
            }
        }
    }
}

// W alphas over one series: one homodyne for all, each unit's cycle and peak.
template <std::size_t W>
[[gnu::noinline]] void option_lanes(hd::Running<double>& h, State* const* st, const Params* const* p, const double* x,
                                    const Areas* out, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) {
        const double sp = hd::step(h, x[i], [](double z) { return std::atan(z); }).smooth_period;
        for (std::size_t k = 0; k < W; ++k)
            out[k].put(i, trend_step(st[k]->cc, st[k]->pk, x[i], bar_multipliers(p[k]->alpha, p[k]->multipliers, sp)));
    }
}

struct TrendDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = trendmode::State;
    using Params = trendmode::Params;
    // alpha is tested before any length.
    static constexpr bool range_first = true;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{o[0], stored_multipliers(o[0])};
    }
    static std::uint64_t min_len(const Params&) { return warm_up_length + 1; }
    static bool valid(std::span<const double> o) { return alpha_valid(o[0]); }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t k = x.size() - warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({k}, sel, {k, k});
        s.lane = Lane::init_state(x, areas_of(s.outputs, 0), p.alpha);
        s.in_pos = warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }

    template <std::size_t W>
    static void batch(const lanes::Batch<W, Lane, Params>& b, std::array<const double*, W>& in,
                      std::array<Areas, W>& out, std::array<Lane*, W>& st, std::array<const Params*, W>& p) {
        for (std::size_t k = 0; k < W; ++k) {
            const auto& o = b.outputs[k];
            ensure(b.inputs[k][0].size() == b.steps && o.size() == 3 && o[0].size() == b.steps &&
                       (o[1].empty() || o[1].size() == b.steps) && (o[2].empty() || o[2].size() == b.steps),
                   "trendmode: lanes of unequal step");
            ensure(!b.lanes[k]->validate(), "trendmode: lane state outside its slots");
            in[k] = b.inputs[k][0].data();
            out[k] = Areas{o[0].data(), o[1].empty() ? nullptr : o[1].data(), o[2].empty() ? nullptr : o[2].data()};
            st[k] = b.lanes[k];
            p[k] = b.params[k];
        }
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t V = hs::group_lanes<W>, G = W / V, P = hs::pass_groups<W>;
        std::array<const double*, W> in{};
        std::array<Areas, W> out{};
        std::array<Lane*, W> st{};
        std::array<const Params*, W> p{};
        batch<W>(b, in, out, st, p);
        std::array<hs::SimdState<V>, G> h;
        for (std::size_t g = 0; g < G; ++g) {
            std::array<const hd::State*, V> r{};
            for (std::size_t k = 0; k < V; ++k) r[k] = &st[g * V + k]->hd;
            h[g] = hs::gather<V>(std::span<const hd::State* const>(r));
        }
        for (std::size_t g = 0; g < G; g += P)
            asset_lanes<V, P>(h.data() + g, st.data() + g * V, p.data() + g * V, in.data() + g * V,
                              out.data() + g * V, b.steps);
        for (std::size_t g = 0; g < G; ++g) {
            std::array<hd::State*, V> w{};
            for (std::size_t k = 0; k < V; ++k) w[k] = &st[g * V + k]->hd;
            hs::write_states<V>(h[g], std::span<hd::State* const>(w));
        }
    }

    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> in{};
        std::array<Areas, W> out{};
        std::array<Lane*, W> st{};
        std::array<const Params*, W> p{};
        batch<W>(b, in, out, st, p);
        hd::Running<double> h = st[0]->hd.load();
        option_lanes<W>(h, st.data(), p.data(), in[0], out.data(), b.steps);
        st[0]->hd.store(h);
        for (std::size_t k = 1; k < W; ++k) st[k]->hd = st[0]->hd;
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{p.alpha, p.multipliers, std::move(lane)};
    }
};

}  // namespace kelvox::indicators::trendmode

KELVOX_LANE_ENTRY_POINTS(trendmode, ::kelvox::indicators::trendmode::TrendDriver)
