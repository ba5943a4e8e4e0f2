// The sine wave over N series or N periods at once on the lane runners.
// Over N series each output's bin is summed afresh over its window (every
// window carries `period` values of history), four outputs to a pack; over
// one series each period's bin is seeded from the first `period` values and
// slid in lanes, in the cycle shape. Both take the phase's arctangent and
// the sines from the lane functions, so they agree with the single-series
// outputs up to rounding, not bit for bit (and may take the other branch of
// the phase rule where the bin's real part sits at 0.001, or is zero up to
// rounding).
// Every returned state is rebuilt from the last `period` values.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/msw/msw.hpp"
#include "kernels/cycle_lanes.hpp"
#include "kernels/packs.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::msw {

namespace lp = kernels::lane_packs;

// One series whose window holds `period` values of history: output i's bin
// is the sum over w[i + 1 .. i + period] in window order, one fused
// multiply-add per value. V neighbouring outputs are summed side by side in
// a pack (their windows are contiguous, so each value is one load for V
// outputs), B packs at a time; every lane runs exactly the one-output chain.
template <std::size_t V, std::size_t B>
inline void direct_block(const double* w, double* sine, double* lead, std::size_t period, std::size_t i,
                         const double* ct, const double* st) {
    lp::Pack<V> rp[B], ip[B];
    for (std::size_t b = 0; b < B; ++b) rp[b] = ip[b] = lp::broadcast<V>(0.0);
    for (std::size_t j = 0; j < period; ++j) {
        const lp::Pack<V> c = lp::broadcast<V>(ct[j]), sn = lp::broadcast<V>(st[j]);
        for (std::size_t b = 0; b < B; ++b) {
            const lp::Pack<V> x = lp::load<V>(w + i + b * V + 1 + j);
            rp[b] = lp::fma(x, c, rp[b]);
            ip[b] = lp::fma(x, sn, ip[b]);
        }
    }
    for (std::size_t b = 0; b < B; ++b)
        Shape::sines<V, kernels::cycle_lanes::Lanes>(rp[b], ip[b], sine + i + b * V, lead + i + b * V);
}

[[gnu::noinline]] inline void direct_series(const double* w, double* sine, double* lead, std::size_t period,
                                            std::size_t steps, const double* ct, const double* st) {
    std::size_t i = 0;
    // Three blocks of four side by side: their chains hide each other's latency.
    for (; i + 12 <= steps; i += 12) direct_block<4, 3>(w, sine, lead, period, i, ct, st);
    for (; i + 4 <= steps; i += 4) direct_block<4, 1>(w, sine, lead, period, i, ct, st);
    for (; i < steps; ++i) direct_block<1, 1>(w, sine, lead, period, i, ct, st);
}

struct MswDriver : kernels::cycle_lanes::Driver<Shape> {
    // Over one series: the bin seeded from the first `period` values.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        const std::size_t n = static_cast<std::size_t>(p.period);
        const double inv = inv_period_for(p.period);
        const auto [c, s] = precompute_twiddles(p.period, inv);
        lanes::Seed<Lane> seed;
        seed.lane.rp = warm_sum(c.data(), x.data(), n, false);
        seed.lane.ip = warm_sum(s.data(), x.data(), n, false);
        std::tie(seed.lane.wr, seed.lane.wi) = rotation(inv);
        seed.lookback = p.period;
        seed.in_pos = p.period;
        seed.outputs = common::allocate_outputs({x.size() - n, x.size() - n});
        return seed;
    }
    // Over several series: no running bin, each window carries its history.
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets, const Params& p,
                                                       common::OptionalOutputs) {
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t m = assets[i][0].size() - static_cast<std::size_t>(p.period);
            seeds[i].lookback = p.period;
            seeds[i].in_pos = p.period;
            seeds[i].outputs = common::allocate_outputs({m, m});
        }
        return seeds;
    }

    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        const std::uint64_t period = b.param(0).period;
        const std::size_t n = static_cast<std::size_t>(period);
        const auto [c, s] = precompute_twiddles(period, inv_period_for(period));
        for (std::size_t k = 0; k < W; ++k) {
            ensure(b.param(k).period == period, "msw: lanes of different periods");
            direct_series(b.input(k, 0).data(), b.output(k, 0).data(), b.output(k, 1).data(), n, b.steps, c.data(),
                          s.data());
        }
    }
    static State finish(const common::Inputs<1>& in, const Params& p, Lane&&) {
        return IndicatorState::create(in[0], p.period, inv_period_for(p.period));
    }
};

}  // namespace kelvox::indicators::msw

KELVOX_LANE_ENTRY_POINTS(msw, ::kelvox::indicators::msw::MswDriver)
