// TRIMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up sums; the steady phase runs in lanes,
// every lane doing exactly the single-series step, so each unit gets the bits
// a single-series call gives. Periods 1 and 2 (no lead part) take their own
// single-series step, lane by lane.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/trima/trima.hpp"
#include "kernels/packs.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trima {

namespace lp = kernels::lane_packs;

// G windows (G / 2 pairs) of periods of 3 and more, each with its three
// sums. Lane k's window v[k] holds p - 1 history values then the new ones;
// xs, as and bs point at its new value, the value joining the trail part and
// the value leaving the lead part, all indexed by step. Pairs of lanes share
// two-lane packs, two steps at a time (the block transposes), every lane
// doing exactly the single-series step (each update from the sums before the step). A leaf
// function, so the sums stay in registers.
template <std::size_t G>
[[gnu::noinline]] void pairs_step(const std::array<const double*, G>& v, const std::array<const double*, G>& xs,
                                  const std::array<const double*, G>& as, const std::array<const double*, G>& bs,
                                  const std::array<double*, G>& out, std::array<State, G>& st,
                                  const std::array<double, G>& m, std::size_t steps) {
    using P2 = lp::Pack<2>;
    constexpr std::size_t P = G / 2;
    std::array<P2, P> ws, ls, ts, mm;
    for (std::size_t j = 0; j < P; ++j) {
        ws[j] = P2{st[2 * j].weight_sum, st[2 * j + 1].weight_sum};
        ls[j] = P2{st[2 * j].lead_sum, st[2 * j + 1].lead_sum};
        ts[j] = P2{st[2 * j].trail_sum, st[2 * j + 1].trail_sum};
        mm[j] = P2{m[2 * j], m[2 * j + 1]};
    }
    // One step of a pair; returns the output.
    const auto step = [](P2& w, P2& l, P2& t, P2 mul, P2 x, P2 y, P2 a, P2 b) {
        const P2 full = w + x;
        w = full + ((l + x) - t);
        t = t + (a - y);
        l = (l + x) - b;
        return mul * full;
    };
    std::size_t i = 0;
    for (; i + 2 <= steps; i += 2) {
#pragma GCC unroll 8
        for (std::size_t j = 0; j < P; ++j) {
            const std::size_t p = 2 * j, q = 2 * j + 1;
            P2 x[2] = {lp::load<2>(xs[p] + i), lp::load<2>(xs[q] + i)};
            P2 y[2] = {lp::load<2>(v[p] + i), lp::load<2>(v[q] + i)};
            P2 a[2] = {lp::load<2>(as[p] + i), lp::load<2>(as[q] + i)};
            P2 b[2] = {lp::load<2>(bs[p] + i), lp::load<2>(bs[q] + i)};
            lp::transpose<2>(x);
            lp::transpose<2>(y);
            lp::transpose<2>(a);
            lp::transpose<2>(b);
            P2 o[2] = {step(ws[j], ls[j], ts[j], mm[j], x[0], y[0], a[0], b[0]),
                       step(ws[j], ls[j], ts[j], mm[j], x[1], y[1], a[1], b[1])};
            lp::transpose<2>(o);
            // Stored as byte copies: with stores of doubles the compiler
            // kept more of the lanes' pointers live across them and the
            // loop spilled (PERFORMANCE.md).
            std::memcpy(out[p] + i, &o[0], sizeof o[0]);
            std::memcpy(out[q] + i, &o[1], sizeof o[1]);
        }
    }
    if (i < steps)
        for (std::size_t j = 0; j < P; ++j) {
            const std::size_t p = 2 * j, q = 2 * j + 1;
            const P2 o = step(ws[j], ls[j], ts[j], mm[j], P2{xs[p][i], xs[q][i]}, P2{v[p][i], v[q][i]},
                              P2{as[p][i], as[q][i]}, P2{bs[p][i], bs[q][i]});
            out[p][i] = o[0];
            out[q][i] = o[1];
        }
    for (std::size_t j = 0; j < P; ++j)
        for (std::size_t l = 0; l < 2; ++l) st[2 * j + l] = State{ws[j][l], ls[j][l], ts[j][l]};
}

// The lane description of TRIMA: the lane state is the three sums. The
// range is tested after the lengths: a NaN period (truncated to 0) passes
// every length and is refused then.
struct TrimaDriver : lanes::SpecFacts<1, IndicatorState, trima::Options> {
    using Lane = trima::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        return kernels::window_seed::after(Lane::init_state(x, p.period), p.period - 1,
                                           common::allocate_outputs({x.size() - p.period + 1}));
    }

    // Each lane reads its own window: p - 1 history values, then the step's
    // new values. Lanes of periods 3 and more run in pairs, two pairs per
    // kernel call (a lane left over takes the single-series step, as do
    // periods 1 and 2).
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        std::array<std::size_t, W> general{};
        std::size_t count = 0;
        for (std::size_t k = 0; k < W; ++k) {
            const Params& p = b.param(k);
            if (p.period <= 2)
                b.lane(k) = advance(b.input(k, 0).data(), b.output(k, 0).data(), b.steps, p, b.lane(k));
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
                const Params& p = b.param(k);
                v[j] = b.input(k, 0).data();
                xs[j] = v[j] + (p.period - 1);
                as[j] = v[j] + p.trail_offset;
                bs[j] = v[j] + p.lead_offset;
                out[j] = b.output(k, 0).data();
                st[j] = b.lane(k);
                m[j] = p.multiplier;
            }
            pairs_step<G>(v, xs, as, bs, out, st, m, b.steps);
            for (std::size_t j = 0; j < G; ++j) b.lane(general[done + j]) = st[j];
            done += G;
        };
        if constexpr (W >= 4)
            while (count - done >= 4) group.template operator()<4>();
        if constexpr (W >= 2)
            if (count - done >= 2) group.template operator()<2>();
        if (count - done == 1) {
            const std::size_t k = general[done];
            b.lane(k) = advance(b.input(k, 0).data(), b.output(k, 0).data(), b.steps, b.param(k), b.lane(k));
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return IndicatorState::create(in[0], lane, p.period, p.multiplier);
    }
};

}  // namespace kelvox::indicators::trima

KELVOX_LANE_ENTRY_POINTS(trima, ::kelvox::indicators::trima::TrimaDriver)
