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
#include <span>

#include "core/internal_error.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "indicators/trendmode/trendmode.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trendmode {

namespace hs = homodynediscriminator_simd;

// The lane paths of the indicators built on the trend mode's bar (this one
// and the cyber-cycle Fisher transform), for a unit description U:
//   using Lane;                      // the unit's state: hd, cc, pk and its own
//   using Areas;                     // where a bar's outputs go (`put(i, bar)`)
//   static constexpr std::size_t outputs;
//   static auto bar(Lane&, double x, const cc::Multipliers&);  // one bar after the homodyne
//   static Areas areas(double* const* o);  // from a lane's output windows (null: not selected)
// Over N series the homodyne steps run in lanes of four with the lane
// arctangent; over one series (Shared) all units share one homodyne, stepped
// once per bar with the C library's arctangent and written back into every
// unit. The rest of each bar runs the single-series code per unit.
template <class U>
struct BarLanes {
    using Lane = typename U::Lane;
    using Areas = typename U::Areas;
    using Params = Options::Params;

    template <std::size_t V, std::size_t G>
    [[gnu::noinline]] static void asset_lanes(hs::SimdState<V>* h, Lane* const* st, const Params* const* p,
                                              const double* const* in, const Areas* out, std::size_t steps) {
        for (std::size_t i = 0; i < steps; ++i) {
            for (std::size_t g = 0; g < G; ++g) {
                math::LaneVector<V> x;
                for (std::size_t k = 0; k < V; ++k) x[k] = in[g * V + k][i];
                const math::LaneVector<V> sp = hd::step(h[g], x, hs::LaneAtan{}).smooth_period;
                for (std::size_t k = 0; k < V; ++k) {
                    const std::size_t lane = g * V + k;
                    const Params& q = *p[lane];
                    out[lane].put(i, U::bar(*st[lane], x[k], bar_multipliers(q.alpha, q.multipliers, sp[k])));
                }
            }
        }
    }

    template <std::size_t W>
    [[gnu::noinline]] static void option_lanes(hd::Running<double>& h, Lane* const* st, const Params* const* p,
                                               const double* x, const Areas* out, std::size_t steps) {
        for (std::size_t i = 0; i < steps; ++i) {
            const double sp = hd::step(h, x[i], [](double z) { return std::atan(z); }).smooth_period;
            for (std::size_t k = 0; k < W; ++k)
                out[k].put(i, U::bar(*st[k], x[i], bar_multipliers(p[k]->alpha, p[k]->multipliers, sp)));
        }
    }

    template <std::size_t W, bool Shared, class B>
    static void run(const B& b) {
        std::array<const double*, W> in{};
        std::array<Areas, W> out{};
        std::array<Lane*, W> st{};
        std::array<const Params*, W> p{};
        for (std::size_t k = 0; k < W; ++k) {
            ensure(!b.lane(k).validate(), "trend bar: lane state outside its slots");
            double* o[U::outputs];
            for (std::size_t j = 0; j < U::outputs; ++j) o[j] = b.output_or_null(k, j);
            in[k] = b.input(k, 0).data();
            out[k] = U::areas(o);
            st[k] = &b.lane(k);
            p[k] = &b.param(k);
        }
        if constexpr (Shared) {
            hd::Running<double> h = st[0]->hd.load();
            option_lanes<W>(h, st.data(), p.data(), in[0], out.data(), b.steps);
            st[0]->hd.store(h);
            for (std::size_t k = 1; k < W; ++k) st[k]->hd = st[0]->hd;
        } else {
            constexpr std::size_t V = hs::group_lanes<W>, G = W / V, P = hs::pass_groups<W>;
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
    }
};

// The trend mode as a unit of BarLanes.
struct TrendUnit {
    using Lane = trendmode::State;
    using Areas = trendmode::Areas;
    static constexpr std::size_t outputs = 3;
    static Bar bar(Lane& s, double x, const cc::Multipliers& m) { return trend_step(s.cc, s.pk, x, m); }
    static Areas areas(double* const* o) { return {o[0], o[1], o[2]}; }
};

struct TrendDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = trendmode::State;
    using Options = trendmode::Options;
    using Params = Options::Params;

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

    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        BarLanes<TrendUnit>::run<W, Shared>(b);
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{p.alpha, p.multipliers, std::move(lane)};
    }
};

}  // namespace kelvox::indicators::trendmode

KELVOX_LANE_ENTRY_POINTS(trendmode, ::kelvox::indicators::trendmode::TrendDriver)
