// The homodyne discriminator over N series at once on the lane runner. Each
// series warms up with the single-series warm-up; the steady steps run W
// series per lane vector with the lane arctangent, so the values agree with
// the single-series ones to the arctangent's accuracy, not bit for bit.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::homodynediscriminator {

// W series' steady steps in groups of V lanes, the groups' chains
// interleaved step by step: lane k reads in[k][i] and writes out[k][i].
template <std::size_t V, std::size_t G>
[[gnu::noinline]] void run_lanes(homodynediscriminator_simd::SimdState<V>* r, const double* const* in,
                                 double* const* out, std::size_t steps) {
    for (std::size_t i = 0; i < steps; ++i) {
        for (std::size_t g = 0; g < G; ++g) {
            math::LaneVector<V> x;
            for (std::size_t k = 0; k < V; ++k) x[k] = in[g * V + k][i];
            const math::LaneVector<V> sp = step(r[g], x, homodynediscriminator_simd::LaneAtan{}).smooth_period;
            for (std::size_t k = 0; k < V; ++k) out[g * V + k][i] = sp[k];
        }
    }
}

struct HomodyneDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = homodynediscriminator::State;
    using Options = homodynediscriminator::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params&, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = Lane::init_state(x);
        s.in_pos = warm_up_length;
        s.outputs = common::allocate_outputs({x.size() - warm_up_length});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<const double*, W> in{};
        std::array<double*, W> out{};
        std::array<Lane*, W> states{};
        for (std::size_t k = 0; k < W; ++k) {
            in[k] = b.input(k, 0).data();
            out[k] = b.output(k, 0).data();
            states[k] = &b.lane(k);
        }
        constexpr std::size_t V = homodynediscriminator_simd::group_lanes<W>, G = W / V;
        std::array<const Lane*, W> read{};
        for (std::size_t k = 0; k < W; ++k) read[k] = states[k];
        std::array<homodynediscriminator_simd::SimdState<V>, G> r;
        for (std::size_t g = 0; g < G; ++g)
            r[g] = homodynediscriminator_simd::gather<V>(std::span<const Lane* const>(read.data() + g * V, V));
        constexpr std::size_t P = homodynediscriminator_simd::pass_groups<W>;
        for (std::size_t g = 0; g < G; g += P) run_lanes<V, P>(r.data() + g, in.data() + g * V, out.data() + g * V, b.steps);
        for (std::size_t g = 0; g < G; ++g)
            homodynediscriminator_simd::write_states<V>(r[g], std::span<Lane* const>(states.data() + g * V, V));
    }

    static State finish(const common::Inputs<1>&, const Params&, Lane&& lane) { return State{std::move(lane)}; }
};

}  // namespace kelvox::indicators::homodynediscriminator

KELVOX_LANE_ENTRY_POINTS(homodynediscriminator, ::kelvox::indicators::homodynediscriminator::HomodyneDriver)
