// The adaptive sine wave over N series at once on the lane runner. Each
// series warms up with the single-series warm-up; the homodyne steps run in
// lanes of four with the lane arctangent, and each lane's transform, phase
// and sines then run as the single-series step does on its own window. The
// period may differ from the single-series one in the last places (and with
// it, rarely, the transform length): the values agree to that accuracy.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/adaptivemsw/adaptivemsw.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::adaptivemsw {

namespace hs = homodynediscriminator_simd;

// G groups of V lanes, the homodyne steps interleaved step by step; then
// each lane's window and transform. out[o][lane]: output o's window of a
// lane (dc_period null when not selected).
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void run_lanes(hs::SimdState<V>* h, State* const* states, const double* const* in,
                                 const std::array<double* const*, 3>& out, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t g = 0; g < G; ++g) {
            math::LaneVector<V> x;
            for (std::size_t k = 0; k < V; ++k) x[k] = in[g * V + k][i];
            const math::LaneVector<V> sp = hd::step(h[g], x, hs::LaneAtan{}).smooth_period;
            for (std::size_t k = 0; k < V; ++k) {
                const std::size_t lane = g * V + k;
                PriceBuffer& buf = states[lane]->price_buf;
                buf.push(x[k]);
                const Bar b = transform(buf.view.data(), static_cast<std::size_t>(buf.count), sp[k]);
                out[0][lane][i] = b.sine;
                out[1][lane][i] = b.lead;
                if (out[2][lane]) out[2][lane][i] = sp[k];
            }
        }
    }
}

struct AdaptiveMswDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = adaptivemsw::State;
    using Options = adaptivemsw::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t m = x.size() - hd::warm_up_length;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m}, sel, {m});
        s.lane = Lane::init_state(x, s.outputs[0].data(), s.outputs[1].data(),
                                  s.outputs[2].empty() ? nullptr : s.outputs[2].data());
        s.in_pos = hd::warm_up_length + 1;
        s.out_pos = 1;
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t V = hs::group_lanes<W>, G = W / V, P = hs::pass_groups<W>;
        std::array<const double*, W> in{};
        std::array<std::array<double*, W>, 3> out{};
        std::array<Lane*, W> states{};
        for (std::size_t k = 0; k < W; ++k) {
            ensure(!b.lane(k).validate(), "adaptivemsw: lane state outside its slots");
            in[k] = b.input(k, 0).data();
            for (std::size_t o = 0; o < 3; ++o) out[o][k] = b.output_or_null(k, o);
            states[k] = &b.lane(k);
        }
        std::array<hs::SimdState<V>, G> h;
        for (std::size_t g = 0; g < G; ++g) {
            std::array<const hd::State*, V> r{};
            for (std::size_t k = 0; k < V; ++k) r[k] = &states[g * V + k]->hd;
            h[g] = hs::gather<V>(std::span<const hd::State* const>(r));
        }
        for (std::size_t g = 0; g < G; g += P) {
            const std::array<double* const*, 3> o{out[0].data() + g * V, out[1].data() + g * V,
                                                  out[2].data() + g * V};
            run_lanes<V, P>(h.data() + g, states.data() + g * V, in.data() + g * V, o, b.steps);
        }
        for (std::size_t g = 0; g < G; ++g) {
            std::array<hd::State*, V> w{};
            for (std::size_t k = 0; k < V; ++k) w[k] = &states[g * V + k]->hd;
            hs::write_states<V>(h[g], std::span<hd::State* const>(w));
        }
    }

    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::adaptivemsw

KELVOX_LANE_ENTRY_POINTS(adaptivemsw, ::kelvox::indicators::adaptivemsw::AdaptiveMswDriver)
