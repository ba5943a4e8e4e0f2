// CMO over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series sums (the series of a multi-asset run all at
// once, in a warm-up pass); each window then carries the period + 1 values
// in front of the step's new values, from which the kernel forms the
// entering and the leaving change. Every lane performs the single-series step, so each unit
// gets the bits and the final state of a single-series call.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/cmo/cmo.hpp"
#include "kernels/chains.hpp"
#include "kernels/seed_pass.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::cmo {

namespace lp = kernels::lane_packs;

// The sums of one series as a seed of the lanes' warm-up pass: the changes'
// parts formed along time, the sums added in index order.
struct Seed {
    static constexpr std::size_t values = 2, ins = 2;

    template <std::size_t V>
    void read(const double* x, std::size_t i, lp::Pack<V> (&in)[2]) const {
        const lp::Pack<V> d = lp::load<V>(x + i + 1) - lp::load<V>(x + i);
        in[0] = part(d);
        in[1] = part(-d);
    }
    template <class D>
    void step(D (&v)[2], const D (&in)[2]) const {
        v[0] = v[0] + in[0];
        v[1] = v[1] + in[1];
    }
};

// The sums over the first c changes of N series at once, in index order,
// series k bit for bit State::init_state(series k, c). Reads c + 1 values of
// each series (internal error when one is shorter).
template <std::size_t N>
std::array<State, N> seeds(const std::array<common::Slice, N>& series, std::uint64_t c) {
    for (const auto& x : series) ensure(c < x.size(), "cmo: seed needs period + 1 values");
    std::array<const double*, N> from;
    std::array<std::array<double, 2>, N> sums{};
    for (std::size_t k = 0; k < N; ++k) from[k] = series[k].data();
    lp::seed_series<N>(Seed{}, from, c, sums);
    std::array<State, N> out;
    for (std::size_t k = 0; k < N; ++k) out[k] = State{sums[k][0], sums[k][1]};
    return out;
}

// W CMO lanes as a chain kernel. Lane k's entering change at step j is
// enter[k][j + 1] - enter[k][j] and its leaving change
// leave[k][j + 1] - leave[k][j]; the changes and the sums' moves are formed
// along time, V steps per instruction, and only the sums and the quotient
// run across the lanes.
template <std::size_t W>
struct CmoKernel : lp::RunningValues<W, 2> {  // values: up_sum, down_sum
    static constexpr std::size_t ins = 2, outs = 1;
    static constexpr std::size_t streams = 3;  // enter, leave, out
    const double* enter[W];
    const double* leave[W];
    double* out[W];

    // Points lane k at its sums, its window w (period + 1 history values,
    // then the new ones) and its outputs.
    void set_lane(std::size_t k, State& s, const double* w, std::size_t period, double* o) {
        this->value[0][k] = &s.up_sum;
        this->value[1][k] = &s.down_sum;
        enter[k] = w + period;
        leave[k] = w;
        out[k] = o;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const double* e = enter[lane] + i;
        const double* o = leave[lane] + i;
        moves(lp::load<V>(e + 1) - lp::load<V>(e), lp::load<V>(o + 1) - lp::load<V>(o), x[0], x[1]);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[1]) const {
        y[0] = cmo::step(c.value[0], c.value[1], x[0], x[1]);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

struct CmoDriver : lanes::SpecFacts<1, IndicatorState, cmo::Options> {
    using Lane = cmo::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, Lane::init_state(in[0], p.period));
    }

    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                        const Params& p, common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t k = 0; k < N; ++k) series[k] = assets[k][0];
        const auto sums = seeds<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> out;
        for (std::size_t k = 0; k < N; ++k) out[k] = unit(series[k], p, sums[k]);
        return out;
    }

    // Lane k's window w holds period_k + 1 history values, then the step's
    // new values: the entering change is read from w + period_k, the leaving
    // one from w. The same kernel serves both paths (one period or one each).
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (W == 1) {
            advance(b.input(0, 0).data(), b.output(0, 0).data(), b.steps, b.param(0).period, b.lane(0));
        } else {
            CmoKernel<W> k;
            for (std::size_t j = 0; j < W; ++j)
                k.set_lane(j, b.lane(j), b.input(j, 0).data(), b.param(j).period, b.output(j, 0).data());
            lp::run_chains<W>(k, b.steps);
        }
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& s) {
        return IndicatorState::create(in[0], p.period, s);
    }

private:
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& seed) {
        return kernels::window_seed::after(seed, p.period + 1, common::allocate_outputs({x.size() - p.period - 1}));
    }
};

}  // namespace kelvox::indicators::cmo

KELVOX_LANE_ENTRY_POINTS(cmo, ::kelvox::indicators::cmo::CmoDriver)
