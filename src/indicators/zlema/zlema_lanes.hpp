// ZLEMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series seed (the value at position lag - 1); the
// steady phase runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/zlema/zlema.hpp"
#include "indicators/zlema/zlema_simd.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::zlema {

// G running values over their own windows. The lanes' windows are separate
// arrays, so the values are independent chains kept in registers rather than
// a packed vector that would need a transpose per value; groups of four
// cover the latency of the fused step. A leaf function, so the chains never
// have to survive a call.
template <std::size_t G>
[[gnu::noinline]] void chains_step(const std::array<const double*, G>& x, const std::array<const double*, G>& y,
                                   const std::array<double*, G>& out, std::array<double, G>& z,
                                   const std::array<double, G>& per, const std::array<double, G>& alpha,
                                   std::size_t steps) {
    std::array<double, G> v = z;
    for (std::size_t i = 0; i < steps; ++i)
        for (std::size_t k = 0; k < G; ++k) {
            const double xi = x[k][i];
            const double m = alpha[k] * (xi + (xi - y[k][i]));
            v[k] = std::fma(v[k], per[k], m);
            out[k][i] = v[k];
        }
    z = v;
}

// The lane description of ZLEMA: the lane state is the running record.
struct ZlemaDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = zlema::State;
    using Params = Derived;
    // The period is tested before any length.
    static constexpr bool range_first = true;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return derive(o[0]);
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.half, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.lane = zlema::State{x[p.lag - 1], p.per, p.alpha};
        s.lookback = p.lag;
        s.in_pos = p.lag;
        s.outputs.emplace_back(x.size() - p.lag);
        return s;
    }

    // W lanes in groups of four chains (then two, then one). Each lane reads
    // its own window: `lag` history values, then the step's new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        auto s = zlema_simd::SimdState<W>::create(b.lanes);
        std::size_t k = 0;
        const auto group = [&]<std::size_t G>() {
            std::array<const double*, G> x, y;
            std::array<double*, G> out;
            std::array<double, G> z, per, alpha;
            for (std::size_t j = 0; j < G; ++j) {
                const std::uint64_t lag = b.params[k + j]->lag;
                const auto w = b.inputs[k + j][0];
                ensure(w.size() == lag + b.steps && b.outputs[k + j][0].size() == b.steps,
                       "zlema: windows of another length");
                y[j] = w.data();
                x[j] = w.data() + lag;
                out[j] = b.outputs[k + j][0].data();
                z[j] = s.zlema[k + j];
                per[j] = s.per[k + j];
                alpha[j] = s.multiplier[k + j];
            }
            chains_step<G>(x, y, out, z, per, alpha, b.steps);
            for (std::size_t j = 0; j < G; ++j) s.zlema[k + j] = z[j];
            k += G;
        };
        if constexpr (W >= 4)
            while (W - k >= 4) group.template operator()<4>();
        if constexpr (W >= 2)
            if (W - k >= 2) group.template operator()<2>();
        if (W - k >= 1) group.template operator()<1>();
        s.write_states(b.lanes);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return IndicatorState::create(in[0], lane, p.lag);
    }
};

}  // namespace kelvox::indicators::zlema

KELVOX_LANE_ENTRY_POINTS(zlema, ::kelvox::indicators::zlema::ZlemaDriver)
