// MAMA over N series or N limit pairs at once on the lane runners. Each unit
// warms up with the single-series warm-up; the steady steps run four units
// per lane vector with the lane arctangent (the homodyne period and the
// phase), so the values agree with the single-series ones to the
// arctangent's accuracy, not bit for bit. Over one series every lane reads
// the same window (the scheduler keeps the units aligned).
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "indicators/mama/mama.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mama {

namespace hs = homodynediscriminator_simd;

// The lane form: the homodyne lanes, MAMA's own values and the lanes' limits.
template <std::size_t V>
struct SimdState {
    hs::SimdState<V> hd;
    Running<math::LaneVector<V>> m;
    math::LaneVector<V> fast, slow;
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
            const Bar<math::LaneVector<V>> b = step(r[g].hd, r[g].m, x, r[g].fast, r[g].slow, hs::LaneAtan{});
            for (std::size_t k = 0; k < V; ++k) {
                const std::size_t lane = g * V + k;
                out[0][lane][i] = b.mama[k];
                out[1][lane][i] = b.fama[k];
                if (out[2][lane]) out[2][lane][i] = b.dc_period[k];
                if (out[3][lane]) out[3][lane][i] = b.alpha[k];
            }
        }
    }
}

struct MamaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = mama::State;
    using Options = mama::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m}, sel, {m, m});
        s.lane = Lane::init_state(x, areas_of(s.outputs, 0), p.fast, p.slow);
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
                r[g].m.prev_phase[k] = st.prev_phase;
                r[g].m.mama[k] = st.mama;
                r[g].m.fama[k] = st.fama;
                r[g].m.alpha[k] = st.alpha;
                r[g].fast[k] = b.param(g * V + k).fast;
                r[g].slow[k] = b.param(g * V + k).slow;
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
                st.prev_phase = r[g].m.prev_phase[k];
                st.mama = r[g].m.mama[k];
                st.fama = r[g].m.fama[k];
                st.alpha = r[g].m.alpha[k];
            }
            hs::write_states<V>(r[g].hd, std::span<hd::State* const>(h));
        }
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return State{std::move(lane), p.fast, p.slow};
    }
};

}  // namespace kelvox::indicators::mama

KELVOX_LANE_ENTRY_POINTS(mama, ::kelvox::indicators::mama::MamaDriver)
