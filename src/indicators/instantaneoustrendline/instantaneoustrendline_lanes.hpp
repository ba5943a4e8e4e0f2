// The instantaneous trendline over N series at once on the lane runner. Each
// series warms up with the single-series warm-up; the steady steps run four
// series per lane vector with the lane arctangent in the homodyne step, so
// the values agree with the single-series ones to the arctangent's
// accuracy, not bit for bit.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "indicators/instantaneoustrendline/instantaneoustrendline.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::instantaneoustrendline {

namespace hs = homodynediscriminator_simd;

// The lane form: the homodyne lanes and the trendline's own values.
template <std::size_t V>
struct SimdState {
    hs::SimdState<V> hd;
    Running<math::LaneVector<V>> it;
};

// G groups of V lanes, interleaved step by step; out[o][lane] is output o's
// window of a lane (null: not selected).
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void run_lanes(SimdState<V>* r, const double* const* in, const std::array<double* const*, 4>& out,
                                 std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t g = 0; g < G; ++g) {
            math::LaneVector<V> x;
            for (std::size_t k = 0; k < V; ++k) x[k] = in[g * V + k][i];
            const Bar<math::LaneVector<V>> b = step(r[g].hd, r[g].it, x, hs::LaneAtan{});
            for (std::size_t k = 0; k < V; ++k) {
                const std::size_t lane = g * V + k;
                out[0][lane][i] = b.trendline[k];
                if (out[1][lane]) out[1][lane][i] = b.trigger[k];
                if (out[2][lane]) out[2][lane][i] = b.dc_period[k];
                if (out[3][lane]) out[3][lane][i] = b.alpha[k];
            }
        }
    }
}

struct ItDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = instantaneoustrendline::State;
    using Options = instantaneoustrendline::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m}, sel, {m, m, m});
        s.lane = Lane::init_state(x, areas_of(s.outputs, 0));
        s.in_pos = hd::warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t V = hs::group_lanes<W>, G = W / V, P = hs::pass_groups<W>;
        std::array<const double*, W> in{};
        std::array<std::array<double*, W>, 4> out{};
        for (std::size_t k = 0; k < W; ++k) {
            in[k] = b.input(k, 0).data();
            for (std::size_t o = 0; o < 4; ++o) out[o][k] = b.output_or_null(k, o);
        }
        std::array<SimdState<V>, G> r;
        for (std::size_t g = 0; g < G; ++g) {
            std::array<const hd::State*, V> h{};
            for (std::size_t k = 0; k < V; ++k) {
                const Lane& st = b.lane(g * V + k);
                h[k] = &st.hd;
                r[g].it.it_prev[k] = st.it_prev;
                r[g].it.it_prev2[k] = st.it_prev2;
                r[g].it.alpha[k] = st.alpha;
            }
            r[g].hd = hs::gather<V>(std::span<const hd::State* const>(h));
        }
        for (std::size_t g = 0; g < G; g += P) {
            const std::array<double* const*, 4> o{out[0].data() + g * V, out[1].data() + g * V,
                                                  out[2].data() + g * V, out[3].data() + g * V};
            run_lanes<V, P>(r.data() + g, in.data() + g * V, o, b.steps);
        }
        for (std::size_t g = 0; g < G; ++g) {
            std::array<hd::State*, V> h{};
            for (std::size_t k = 0; k < V; ++k) {
                Lane& st = b.lane(g * V + k);
                h[k] = &st.hd;
                st.it_prev = r[g].it.it_prev[k];
                st.it_prev2 = r[g].it.it_prev2[k];
                st.alpha = r[g].it.alpha[k];
            }
            hs::write_states<V>(r[g].hd, std::span<hd::State* const>(h));
        }
    }

    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::instantaneoustrendline

KELVOX_LANE_ENTRY_POINTS(instantaneoustrendline, ::kelvox::indicators::instantaneoustrendline::ItDriver)
