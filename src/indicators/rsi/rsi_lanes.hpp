// RSI over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series seed (the series of a multi-asset run all at
// once, in a warm-up pass), then the steady state runs in lanes on the chain
// driver, each lane doing exactly rsi::step; so each unit gets the bits and
// the final state of a single-series call.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/rsi/rsi.hpp"
#include "kernels/chains.hpp"
#include "kernels/seed_pass.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::rsi {

namespace lp = kernels::lane_packs;

// The seed's totals of one series as a seed of the lanes' warm-up pass: the
// moves and their halves formed along time, the totals added in index order.
struct Seed {
    static constexpr std::size_t values = 2, ins = 2;

    template <std::size_t V>
    void read(const double* x, std::size_t i, lp::Pack<V> (&in)[2]) const {
        seed_moves(lp::load<V>(x + i + 1) - lp::load<V>(x + i), in[0], in[1]);
    }
    template <class D>
    void step(D (&v)[2], const D (&in)[2]) const {
        v[0] = v[0] + in[0];
        v[1] = v[1] + in[1];
    }
};

// The seeds of N series at once, series k bit for bit State::init_state of
// it: the moves' totals in index order with NaN moves counting 0, a true
// division by the period, prev_real = x[period]. Each series needs
// period + 1 values and period >= 1 (internal error otherwise).
template <std::size_t N>
std::array<State, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t period) {
    ensure(period >= 1, "rsi: seed needs a period of at least 1");
    for (const auto& x : series) ensure(period < x.size(), "rsi: seed needs period + 1 values");
    std::array<const double*, N> from;
    std::array<std::array<double, 2>, N> sums{};
    for (std::size_t k = 0; k < N; ++k) from[k] = series[k].data();
    lp::seed_series<N>(Seed{}, from, period, sums);
    const double p = static_cast<double>(period);
    std::array<State, N> out;
    for (std::size_t k = 0; k < N; ++k) out[k] = State{sums[k][0] / p, sums[k][1] / p, series[k][period]};
    return out;
}

// W RSI lanes as a chain kernel: per lane rsi::step on its values in[k]
// (lanes of option sets of one series all read the same values), with its
// own weights (h, l).
template <std::size_t W>
struct RsiKernel : lp::RunningValues<W, 3, 2> {  // values: up, down, prev; factors: h, l
    static constexpr std::size_t ins = 1, outs = 1;
    const double* in[W];
    double* out[W];

    // Points lane k at its state, its values, its outputs and its weights.
    void set_lane(std::size_t k, State& s, const double* x, double* o, double h, double l) {
        this->value[0][k] = &s.up_sum;
        this->value[1][k] = &s.down_sum;
        this->value[2][k] = &s.prev_real;
        this->factor[0][k] = h;
        this->factor[1][k] = l;
        in[k] = x;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 2>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        y[0] = rsi::step(c.value[0], c.value[1], c.value[2], x[0], c.factor[0], c.factor[1]);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lane description of RSI: the lane state is rsi::State; no history
// (the state carries the previous value), so each window holds exactly the
// step's new values.
struct RsiDriver : lanes::SpecFacts<1, IndicatorState, rsi::Options> {
    using Lane = rsi::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, Lane::init_state(in[0], p.period));
    }

    // The seeds of all series in lanes.
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets, const Params& p,
                                                        common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t k = 0; k < N; ++k) series[k] = assets[k][0];
        const auto states = seeds<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> out;
        for (std::size_t k = 0; k < N; ++k) out[k] = unit(series[k], p, states[k]);
        return out;
    }

    // Each lane over its own window, or (Shared) every running option set at
    // the same position of the one series (no history), so lane 0's window
    // serves all; each lane with the weights of its option set.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W == 1) {
            const auto [h, l] = multipliers_for(b.param(0).period);
            advance(b.input(0, 0).data(), b.output(0, 0).data(), b.steps, h, l, b.lane(0));
        } else {
            RsiKernel<W> k;
            for (std::size_t j = 0; j < W; ++j) {
                const auto [h, l] = multipliers_for(b.param(j).period);
                k.set_lane(j, b.lane(j), b.input(Shared ? 0 : j, 0).data(), b.output(j, 0).data(), h, l);
            }
            lp::run_chains<W>(k, b.steps);
        }
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& s) {
        return IndicatorState{s, multipliers_for(p.period)};
    }

private:
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& seed) {
        lanes::Seed<Lane> s;
        s.lane = seed;
        s.lookback = 0;
        s.in_pos = p.period + 1;
        s.outputs.emplace_back(x.size() - p.period - 1);
        return s;
    }
};

}  // namespace kelvox::indicators::rsi

KELVOX_LANE_ENTRY_POINTS(rsi, ::kelvox::indicators::rsi::RsiDriver)
