// The sine wave over N series or N periods at once on the lane runners.
// Over N series each output's bin is summed afresh over its window (every
// window carries `period` values of history), in lanes of four; over one
// series each period's bin is seeded from the first `period` values and
// slid in lanes. Both take the phase's arctangent and the sines from the
// lane functions, so they agree with the single-series outputs up to
// rounding, not bit for bit (and may take the other branch of the phase
// rule where the bin's real part sits at 0.001, or is zero up to rounding).
// Every returned state is rebuilt from the last `period` values.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/msw/msw.hpp"
#include "lanes/runner.hpp"
#include "math/lane_atan.hpp"
#include "math/lane_sin.hpp"

namespace kelvox::indicators::msw {

struct LaneAtan {
    template <class D>
    D operator()(const D& z) const {
        return math::lane_atan(z);
    }
};

// The two outputs of a phase in lanes: its sine and the sine 45 degrees ahead.
template <std::size_t V>
inline void lane_outputs(const math::LaneVector<V>& phase, double* const* sine, double* const* lead, std::size_t i,
                         std::size_t lanes) {
    const math::LaneVector<V> s = math::lane_sin(phase), l = math::lane_sin(phase + math::LaneVector<V>(quarter_pi));
    for (std::size_t k = 0; k < lanes; ++k) {
        sine[k][i] = s[k];
        lead[k][i] = l[k];
    }
}

// One series whose window holds `period` values of history: output i's bin
// is the sum over w[i + 1 .. i + period] in window order, one fused
// multiply-add per value. Four neighbouring outputs are summed
// side by side in the lanes (their windows are contiguous, so each value is
// one load for four outputs); every lane runs exactly the one-output chain.
template <std::size_t V, std::size_t B>
inline void direct_block(const double* w, double* sine, double* lead, std::size_t period, std::size_t i,
                         const double* ct, const double* st) {
    using LV = math::LaneVector<V>;
    LV rp[B], ip[B];
    for (std::size_t b = 0; b < B; ++b) rp[b] = ip[b] = LV(0.0);
    for (std::size_t j = 0; j < period; ++j) {
        const LV c(ct[j]), sn(st[j]);
        for (std::size_t b = 0; b < B; ++b) {
            LV x;
            std::memcpy(&x.v, w + i + b * V + 1 + j, sizeof(double) * V);
            rp[b] = math::fma(x, c, rp[b]);
            ip[b] = math::fma(x, sn, ip[b]);
        }
    }
    for (std::size_t b = 0; b < B; ++b) {
        const LV phase = phase_of(rp[b], ip[b], LaneAtan{});
        const LV s = math::lane_sin(phase), l = math::lane_sin(phase + LV(quarter_pi));
        std::memcpy(sine + i + b * V, &s.v, sizeof(double) * V);
        std::memcpy(lead + i + b * V, &l.v, sizeof(double) * V);
    }
}

[[gnu::noinline]] inline void direct_series(const double* w, double* sine, double* lead, std::size_t period,
                                            std::size_t steps, const double* ct, const double* st) {
    std::size_t i = 0;
    // Three blocks of four side by side: their chains hide each other's latency.
    for (; i + 12 <= steps; i += 12) direct_block<4, 3>(w, sine, lead, period, i, ct, st);
    for (; i + 4 <= steps; i += 4) direct_block<4, 1>(w, sine, lead, period, i, ct, st);
    for (; i < steps; ++i) direct_block<1, 1>(w, sine, lead, period, i, ct, st);
}

// V periods over their own windows (`p[k]` values of history each), the
// bins slid in lanes: d = new - leaving, ip' = fma(wr, ip, wi * rp),
// rp' = fma(wr, rp, fma(-wi, ip, d)).
template <std::size_t V>
[[gnu::noinline]] void slid_lanes(const double* const* w, const std::size_t* p, double* const* sine,
                                  double* const* lead, std::size_t steps, State* const* states) {
    math::LaneVector<V> rp, ip, wr, wi;
    for (std::size_t k = 0; k < V; ++k) {
        rp[k] = states[k]->rp;
        ip[k] = states[k]->ip;
        wr[k] = states[k]->wr;
        wi[k] = states[k]->wi;
    }
    for (std::size_t i = 0; i < steps; ++i) {
        math::LaneVector<V> d;
        for (std::size_t k = 0; k < V; ++k) d[k] = w[k][i + p[k]] - w[k][i];
        const math::LaneVector<V> m = math::fma(wr, ip, wi * rp);
        rp = math::fma(wr, rp, math::fma(-wi, ip, d));
        ip = m;
        lane_outputs<V>(phase_of(rp, ip, LaneAtan{}), sine, lead, i, V);
    }
    for (std::size_t k = 0; k < V; ++k) {
        states[k]->rp = rp[k];
        states[k]->ip = ip[k];
    }
}

struct MswDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = msw::State;
    using Options = msw::Options;
    using Params = Options::Params;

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
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t V = W < 4 ? W : 4;
        std::array<const double*, W> w{};
        std::array<std::size_t, W> p{};
        std::array<double*, W> sine{}, lead{};
        std::array<Lane*, W> states{};
        for (std::size_t k = 0; k < W; ++k) {
            p[k] = static_cast<std::size_t>(b.param(k).period);
            w[k] = b.input(k, 0).data();
            sine[k] = b.output(k, 0).data();
            lead[k] = b.output(k, 1).data();
            states[k] = &b.lane(k);
        }
        for (std::size_t g = 0; g < W; g += V)
            slid_lanes<V>(w.data() + g, p.data() + g, sine.data() + g, lead.data() + g, b.steps, states.data() + g);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&&) {
        return IndicatorState::create(in[0], p.period, inv_period_for(p.period));
    }
};

}  // namespace kelvox::indicators::msw

KELVOX_LANE_ENTRY_POINTS(msw, ::kelvox::indicators::msw::MswDriver)
