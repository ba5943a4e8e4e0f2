// The lane paths of the exponential smoothings, as chain kernels
// (chains.hpp). Every lane does exactly the single-series step, so each
// series or option set gets the bits a single-series call gives.
//
// One stage (EMA, Wilder's; namespace `smoothing`): one value per unit,
// advanced by `T::step(prev, m0, m1, x)` with the multiplier pair
// `T::multipliers(period)` (a template over double and packs; the
// single-series run is smoothing_run.hpp). An indicator describes its
// smoothing with a few members and derives its lane spec from `Driver`. The
// EMA's warm-up of several series at once (`ema_warm_ups`) is a warm-up pass
// (seed_pass.hpp), EMA's and Elder-ray's.
//
// Chained stages (namespace `cascade`; DEMA: two stages, TEMA: three): every
// stage smooths the one before it with the same per-unit (alpha, 1 - alpha).
// Outputs per unit, in the order of its output windows:
//   two stages:   [2 ema1 - ema2, ema1]
//   three stages: [3 ema1 - 3 ema2 + ema3, 2 ema1 - ema2, ema1]
// the last one or two optional.
//
// An indicator describes its cascade with a few members (see `Driver`); the
// warm-up's shape, the output windows and the lane kernel are the same for
// every depth and live here. The lane spec runs the kernel with its stages
// skewed by one step each or staggered by blocks of steps
// (`run_staggered`), and the steps that fill no block lane by lane.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "kernels/chains.hpp"
#include "kernels/seed_pass.hpp"
#include "kernels/smoothing_run.hpp"
#include "lanes/runner.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::smoothing {

// One option set of a smoothing in working form: its period. The
// multipliers are the smoothing's own function of it.
using Params = options::PeriodParams;

// A unit of a smoothing with its warmed-up value: it joins after `period`
// values, with no history, and has one output per value after that.
inline lanes::Seed<double> unit(common::Slice x, const Params& p, double value) {
    lanes::Seed<double> s;
    s.lane = value;
    s.in_pos = p.period;
    s.outputs.emplace_back(x.size() - p.period);
    return s;
}

namespace lp = kernels::lane_packs;

// W values over their own windows with one multiplier pair (a multi-series
// run), as a chain kernel: lane k reads in[k] and writes out[k].
template <class T, std::size_t W>
struct SeriesKernel : lp::RunningValues<W, 1> {  // value[0][k]: lane k's running value
    static constexpr std::size_t ins = 1, outs = 1;
    const double* in[W];
    double* out[W];
    Multipliers m;

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 1>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.value[0] = T::step(c.value[0], lp::broadcast<V>(m[0]), lp::broadcast<V>(m[1]), x[0]);
        y[0] = c.value[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// W values over one shared window, each with its own multiplier pair (a
// multi-option run): every lane reads the same values.
template <class T, std::size_t W>
struct SharedKernel : lp::RunningValues<W, 1, 2> {  // value[0][k]: lane k's value; factor[0], [1]: its pair
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = 1;  // the output: the window is one stream for all lanes
    const double* in;
    double* out[W];

    template <std::size_t V>
    void read(std::size_t, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 1, 2>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.value[0] = T::step(c.value[0], c.factor[0], c.factor[1], x[0]);
        y[0] = c.value[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lanes of a batch: over their own series with one option set (no
// history: every window holds exactly the step's new values), or, Shared,
// all over one series, each with its own option set (the scheduler keeps the
// running lanes aligned, so lane 0's window serves all).
template <class T, std::size_t W, bool Shared>
void run(const lanes::Batch<W, double, Params>& b) {
    if constexpr (Shared) {
        SharedKernel<T, W> k;
        k.in = b.input(0, 0).data();
        for (std::size_t j = 0; j < W; ++j) {
            const Multipliers m = T::multipliers(b.param(j).period);
            k.out[j] = b.output(j, 0).data();
            k.value[0][j] = &b.lane(j);
            k.factor[0][j] = m[0];
            k.factor[1][j] = m[1];
        }
        lp::run_chains<W>(k, b.steps);
    } else {
        SeriesKernel<T, W> k;
        for (std::size_t j = 0; j < W; ++j) {
            k.in[j] = b.input(j, 0).data();
            k.out[j] = b.output(j, 0).data();
            k.value[0][j] = &b.lane(j);
        }
        k.m = T::multipliers(b.param(0).period);
        lp::run_chains<W>(k, b.steps);
    }
}

// The EMA's warm-up values of L series (lane k from series k) and the
// multipliers.
template <std::size_t L>
struct EmaSeeds {
    std::array<double, L> values;
    double alpha;
    double beta;
};

// The EMA's warm-up of one series as a seed of the lanes' warm-up pass:
// ema_step from the first value on.
struct EmaSeed {
    static constexpr std::size_t values = 1, ins = 1;
    double alpha, beta;

    template <std::size_t V>
    void read(const double* x, std::size_t i, lp::Pack<V> (&in)[1]) const {
        in[0] = lp::load<V>(x + i);
    }
    template <class D>
    void step(D (&v)[1], const D (&in)[1]) const {
        v[0] = ema_step(v[0], lp::splat<D>(alpha), lp::splat<D>(beta), in[0]);
    }
};

// The EMA's single-series warm-up of L series at once (ema_warm_up): x_k[0],
// then the steps over x_k[1 .. period), in a warm-up pass, bit for bit the
// scalar warm-up. The caller guarantees period >= 1 and at least `period`
// values in every series (an internal error otherwise).
template <std::size_t L>
EmaSeeds<L> ema_warm_ups(const std::array<common::Slice, L>& series, std::uint64_t period) {
    ensure(period >= 1, "ema: warm-up needs a period of at least 1");
    for (const auto& x : series) ensure(x.size() >= period, "ema: warm-up needs `period` values");
    const auto [alpha, beta] = ema_multipliers(period);
    std::array<const double*, L> from;
    std::array<std::array<double, 1>, L> e;
    for (std::size_t k = 0; k < L; ++k) {
        from[k] = series[k].data() + 1;
        e[k][0] = series[k][0];
    }
    lp::seed_series<L>(EmaSeed{alpha, beta}, from, period - 1, e);
    EmaSeeds<L> s{{}, alpha, beta};
    for (std::size_t k = 0; k < L; ++k) s.values[k] = e[k][0];
    return s;
}

// The lane spec of a one-stage smoothing. T describes it as
// smoothing_run.hpp says, and adds
//   template <std::size_t N>
//   static std::array<double, N> warm_ups(const std::array<common::Slice, N>&, std::uint64_t period);
//                                  // the warm-up of N series at once, in lanes
template <class T>
struct Driver : T {
    static constexpr std::size_t inputs = 1;
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, T::warm_up(in[0], p.period));
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs) {
        std::array<common::Slice, N> series;
        for (std::size_t i = 0; i < N; ++i) series[i] = assets[i][0];
        const std::array<double, N> values = T::template warm_ups<N>(series, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(series[i], p, values[i]);
        return seeds;
    }

    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        smoothing::run<T, W, Shared>(b);
    }

    static typename T::State finish(const common::Inputs<1>&, const Params& p, Lane&& value) {
        return typename T::State{T::multipliers(p.period), value};
    }
};

}  // namespace kelvox::kernels::smoothing

namespace kelvox::kernels::cascade {

namespace lp = kernels::lane_packs;
using Params = smoothing::Params;

// W lanes of a cascade of C::stages stages as a chain kernel: lane k reads
// in[k] (in[0] for every lane when Shared: one series, several option sets)
// and writes the top output and the selected optional ones (Mid: three
// stages' DEMA, Ema: the first stage). The combinations are computed per
// step, so an unselected output costs no transpose.
template <class C, std::size_t W, bool Shared, bool Mid, bool Ema>
struct Kernel {
    static constexpr std::size_t D = C::stages;
    static_assert(D == 2 || D == 3, "cascade: two or three stages");
    static_assert(!Mid || D == 3, "cascade: a middle output needs three stages");
    static constexpr std::size_t ins = 1;
    static constexpr std::size_t outs = 1 + (Mid ? 1 : 0) + (Ema ? 1 : 0);
    // One shared input is one stream for all lanes.
    static constexpr std::size_t streams = (Shared ? 0 : 1) + outs;
    static constexpr std::size_t M = Shared ? W : 1;  // multiplier pairs
    static constexpr bool shared_input = Shared;

    const double* in[Shared ? 1 : W];
    double* out[outs][W];
    double* stage[D];  // stage s of lanes [0, W), W consecutive values
    double alpha[M], beta[M];

    template <std::size_t V>
    struct Carry {
        lp::Pack<V> e[D];
        lp::Pack<V> a, b;  // Shared only: the lanes' own multipliers
    };
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        Carry<V> c{};
        for (std::size_t s = 0; s < D; ++s)
            c.e[s] = lp::make_pack<V>([&](std::size_t k) { return stage[s][lane + k]; });
        if constexpr (Shared) {
            c.a = lp::make_pack<V>([&](std::size_t k) { return alpha[lane + k]; });
            c.b = lp::make_pack<V>([&](std::size_t k) { return beta[lane + k]; });
        }
        return c;
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        for (std::size_t s = 0; s < D; ++s)
            for (std::size_t k = 0; k < V; ++k) stage[s][lane + k] = lp::lane<V>(c.e[s], k);
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[Shared ? 0 : lane] + i);
    }
    // Stage s of V lanes, one step: smooths x (the input, or stage s - 1).
    template <std::size_t V>
    void stage_step(Carry<V>& c, std::size_t s, lp::Pack<V> x) const {
        if constexpr (Shared)
            c.e[s] = C::step(c.e[s], c.a, c.b, x);
        else
            c.e[s] = C::step(c.e[s], lp::broadcast<V>(alpha[0]), lp::broadcast<V>(beta[0]), x);
    }
    // The outputs of one step from its stage values.
    template <std::size_t V>
    static void outputs(const lp::Pack<V> (&e)[D], lp::Pack<V> (&y)[outs]) {
        y[0] = C::top(e);
        if constexpr (Mid) y[1] = C::mid(e);
        if constexpr (Ema) y[outs - 1] = e[0];
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[outs]) const {
        stage_step<V>(c, 0, x[0]);
#pragma GCC unroll 4
        for (std::size_t s = 1; s < D; ++s) stage_step<V>(c, s, c.e[s - 1]);
        outputs<V>(c.e, y);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
#pragma GCC unroll 4
        for (std::size_t o = 0; o < outs; ++o) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

// A block of V steps of every output of lanes [lane0, lane0 + V), y[o][t]
// holding step t of all of them, transposed in place and written lane by
// lane from step i on.
template <std::size_t V, class K, std::size_t O>
[[gnu::always_inline]] inline void write_block(const K& k, std::size_t lane0, std::size_t i,
                                               lp::Pack<V> (&y)[O][V]) {
#pragma GCC unroll 4
    for (std::size_t o = 0; o < O; ++o) lp::transpose<V>(y[o]);
#pragma GCC unroll 16
    for (std::size_t l = 0; l < V; ++l) {
        lp::Pack<V> along[O];
#pragma GCC unroll 4
        for (std::size_t o = 0; o < O; ++o) along[o] = y[o][l];
        k.template write<V>(lane0 + l, i, along);
    }
}

// Lanes [lane0, lane0 + V G) of kernel k over `blocks` blocks of V steps,
// the stages staggered by one block each: while stage 0 smooths block b,
// stage 1 smooths block b - 1 and stage 2 block b - 2 with the outputs. Run
// step by step, every step's stages form one long chain of dependent
// operations and the processor runs out of room to overlap the steps;
// staggered, the operations of one block depend only on the previous
// block's. Each stage still takes its steps in order, so every lane gets
// exactly the bits of the plain step. A leaf, so the carries stay in
// registers.
template <std::size_t V, std::size_t G, class K>
[[gnu::noinline, gnu::flatten]] void staggered_pass(const K& kernel, std::size_t lane0, std::size_t blocks) {
    using P = lp::Pack<V>;
    constexpr std::size_t D = K::D, O = K::outs;
    const K k = kernel;
    typename K::template Carry<V> c[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) c[g] = k.template gather<V>(lane0 + g * V);
    // last[g][s][t]: stage s of pack g at step t of the block stage s ran
    // last, for stage s + 1; first[g][t]: stage 0 one block further back
    // (three stages: for the outputs).
    P last[G][D - 1][V]{};
    P first[G][V]{};
    // Block `it` - s for every stage s in [lo, hi], pack by pack.
    const auto iteration = [&]<bool All>(std::size_t it, std::size_t lo, std::size_t hi) {
        const auto on = [&](std::size_t s) { return All || (lo <= s && s <= hi); };
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) {
            if (on(D - 1)) {
                const std::size_t i = (it - (D - 1)) * V;
                P y[O][V];
#pragma GCC unroll 16
                for (std::size_t t = 0; t < V; ++t) {
                    k.template stage_step<V>(c[g], D - 1, last[g][D - 2][t]);
                    P e[D], ys[O];
                    if constexpr (D == 3) {
                        e[0] = first[g][t];
                        e[1] = last[g][1][t];
                    } else {
                        e[0] = last[g][0][t];
                    }
                    e[D - 1] = c[g].e[D - 1];
                    K::template outputs<V>(e, ys);
#pragma GCC unroll 4
                    for (std::size_t o = 0; o < O; ++o) y[o][t] = ys[o];
                }
                write_block<V>(k, lane0 + g * V, i, y);
            }
            if constexpr (D == 3) {
                if (on(1)) {
#pragma GCC unroll 16
                    for (std::size_t t = 0; t < V; ++t) {
                        first[g][t] = last[g][0][t];
                        k.template stage_step<V>(c[g], 1, last[g][0][t]);
                        last[g][1][t] = c[g].e[1];
                    }
                }
            }
            if (on(0)) {
                const std::size_t i = it * V;
                P x[V];
                if constexpr (K::shared_input) {
                    // One series for all lanes: each step's value in every lane.
#pragma GCC unroll 16
                    for (std::size_t t = 0; t < V; ++t) x[t] = lp::load_broadcast<V>(k.in[0] + i + t);
                } else {
#pragma GCC unroll 16
                    for (std::size_t l = 0; l < V; ++l) {
                        P along[1];
                        k.template read<V>(lane0 + g * V + l, i, along);
                        x[l] = along[0];
                    }
                    lp::transpose<V>(x);
                }
#pragma GCC unroll 16
                for (std::size_t t = 0; t < V; ++t) {
                    k.template stage_step<V>(c[g], 0, x[t]);
                    last[g][0][t] = c[g].e[0];
                }
            }
        }
    };
    // Stage s runs in iterations s .. blocks + s - 1: the first and the last
    // D - 1 iterations run some stages only.
    const std::size_t total = blocks + D - 1;
    const auto partial = [&](std::size_t it) {
        const std::size_t lo = it >= blocks ? it - blocks + 1 : 0;
        const std::size_t hi = it < D - 1 ? it : D - 1;
        iteration.template operator()<false>(it, lo, hi);
    };
    std::size_t it = 0;
    for (; it < total && !(it >= D - 1 && it < blocks); ++it) partial(it);
    for (; it < blocks; ++it) iteration.template operator()<true>(it, 0, D - 1);
    for (; it < total; ++it) partial(it);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) k.template scatter<V>(lane0 + g * V, c[g]);
}

// Lanes [lane0, lane0 + V G) of kernel k over `blocks` blocks of V steps,
// the stages skewed by one step each: at slot j stage s takes step j - s,
// the stages in descending order, so that stage s reads stage s - 1's value
// of the slot before while it is still in its carry. Run step by step, every
// step's stages form one long chain of dependent operations and the
// processor runs out of room to overlap the steps; skewed, a slot's stages
// depend only on the slot before. Each stage still takes its steps in order,
// so every lane gets exactly the bits of the plain step.
//
// The outputs of step j - lag come out at slot j, from the carries as they
// stood one or more slots back (kept in short delay lines) and, with L = 0,
// the last stage's new value. L = 1 delays them one slot more, so that their
// combinations never wait on the stage just computed (more delayed values to
// keep, fewer operations queued on a result). The outputs of a block go
// out transposed once the block is whole. A leaf, so the carries stay in
// registers.
template <std::size_t V, std::size_t G, std::size_t L, class K>
[[gnu::noinline, gnu::flatten]] void skewed_pass(const K& kernel, std::size_t lane0, std::size_t blocks) {
    using P = lp::Pack<V>;
    constexpr std::size_t D = K::D, O = K::outs;
    constexpr std::size_t lag = D - 1 + L;
    // Stage s's value of step j - lag is its carry as it stood before the
    // update of slot j - delay(s) (-1: after the update of slot j).
    constexpr auto delay = [](std::size_t s) {
        return static_cast<std::ptrdiff_t>(lag) - 1 - static_cast<std::ptrdiff_t>(s);
    };
    constexpr std::size_t H = lag > 1 ? lag - 1 : 1;
    const K k = kernel;
    const std::size_t steps = blocks * V;
    typename K::template Carry<V> c[G];
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) c[g] = k.template gather<V>(lane0 + g * V);
    // back[g][s][d]: stage s's carry before the update d + 1 slots back.
    P back[G][D][H]{};
    // y[g][o][r]: output o of the step at index r of its block, until the
    // block is whole.
    P y[G][O][V]{};
    // Slots [it V, it V + V); a stage or the outputs run where their step
    // lies in [0, steps) (always when All).
    const auto iteration = [&]<bool All>(std::size_t it) {
        P x[G][V]{};
        if (All || it < blocks) {
            const std::size_t i = it * V;
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G; ++g) {
                if constexpr (K::shared_input) {
                    // One series for all lanes: each step's value in every lane.
#pragma GCC unroll 16
                    for (std::size_t t = 0; t < V; ++t) x[g][t] = lp::load_broadcast<V>(k.in[0] + i + t);
                } else {
#pragma GCC unroll 16
                    for (std::size_t l = 0; l < V; ++l) {
                        P along[1];
                        k.template read<V>(lane0 + g * V + l, i, along);
                        x[g][l] = along[0];
                    }
                    lp::transpose<V>(x[g]);
                }
            }
        }
#pragma GCC unroll 16
        for (std::size_t t = 0; t < V; ++t) {
            const std::size_t j = it * V + t;
            const auto on = [&](std::size_t s) { return All || (j >= s && j - s < steps); };
            const bool out_on = All || (j >= lag && j - lag < steps);
            // Index of step j - lag in its block.
            constexpr std::size_t shift = V - lag % V;
            const std::size_t r = (t + shift) % V;
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G; ++g) {
                P e[D]{};
#pragma GCC unroll 4
                for (std::size_t s = 0; s < D; ++s) {
                    const std::ptrdiff_t d = delay(s);
                    if (d == 0)
                        e[s] = c[g].e[s];
                    else if (d > 0)
                        e[s] = back[g][s][d - 1];
#pragma GCC unroll 4
                    for (std::ptrdiff_t q = d - 1; q > 0; --q) back[g][s][q] = back[g][s][q - 1];
                    if (d > 0) back[g][s][0] = c[g].e[s];
                }
#pragma GCC unroll 4
                for (std::size_t s = D - 1; s >= 1; --s)
                    if (on(s)) k.template stage_step<V>(c[g], s, c[g].e[s - 1]);
                if (on(0)) k.template stage_step<V>(c[g], 0, x[g][t]);
                if (out_on) {
                    if constexpr (L == 0) e[D - 1] = c[g].e[D - 1];
                    P ys[O];
                    K::template outputs<V>(e, ys);
#pragma GCC unroll 4
                    for (std::size_t o = 0; o < O; ++o) y[g][o][r] = ys[o];
                }
            }
            // A whole block of outputs: steps [j - lag - V + 1, j - lag].
            if (r == V - 1 && (All || (j >= lag + V - 1 && j - lag < steps))) {
                const std::size_t u0 = j - lag - (V - 1);
#pragma GCC unroll 16
                for (std::size_t g = 0; g < G; ++g) {
                    P out[O][V];
#pragma GCC unroll 4
                    for (std::size_t o = 0; o < O; ++o)
#pragma GCC unroll 16
                        for (std::size_t q = 0; q < V; ++q) out[o][q] = y[g][o][q];
                    write_block<V>(k, lane0 + g * V, u0, out);
                }
            }
        }
    };
    // Slots 0 .. steps + lag - 1: the first and the last lag are partial.
    constexpr std::size_t lag_blocks = (lag + V - 1) / V;
    const std::size_t total = blocks + lag_blocks;
    std::size_t it = 0;
    for (; it < total && it < lag_blocks; ++it) iteration.template operator()<false>(it);
    for (; it < blocks; ++it) iteration.template operator()<true>(it);
    for (; it < total; ++it) iteration.template operator()<false>(it);
#pragma GCC unroll 16
    for (std::size_t g = 0; g < G; ++g) k.template scatter<V>(lane0 + g * V, c[g]);
}

// Advances lanes [0, W) of kernel k by `steps` steps: whole blocks of V
// steps with the stages skewed by steps (Skewed, outputs L slots later than
// they could) or staggered by blocks, G packs of V lanes per pass, the rest
// lane by lane.
template <std::size_t W, std::size_t V, std::size_t G, bool Skewed, std::size_t L, class K>
void run_staggered(const K& k, std::size_t steps) {
    static_assert(W % (V * G) == 0);
    const std::size_t blocks = steps / V;
    if (blocks > 0) {
        for (std::size_t lane = 0; lane < W; lane += V * G) {
            if constexpr (Skewed)
                skewed_pass<V, G, L>(k, lane, blocks);
            else
                staggered_pass<V, G>(k, lane, blocks);
        }
    }
    const std::size_t done = blocks * V;
    if (done < steps) {
        K rest = k;
        for (auto& p : rest.in) p += done;
        for (auto& o : rest.out)
            for (auto& p : o) p += done;
        lp::run_chains<W, 1>(rest, steps - done);
    }
}

// The warm-up of W series with one period p >= 2 in lanes, lane k over
// x[k], each step the single-series step: stage 0 starts from x[k][0],
// stage s >= 1 from stage s - 1's value at position s (p - 1), and every
// stage that has started steps at each later position, through position
// D (p - 1) - 1. Writes the optional outputs of the positions it passes
// (ema[k]: EMA from position p, mid[k]: three stages' DEMA from position
// 2 (p - 1); null when not requested) and the stage values into
// stage[s][k]. A single series waits on every step's latency; W lanes
// take a step of several lanes per operation.
template <class C, std::size_t W>
[[gnu::noinline]] void warm_up_lanes(const std::array<const double*, W>& x, std::uint64_t p, double alpha,
                                     double beta, const std::array<double*, W>& ema,
                                     const std::array<double*, W>& mid,
                                     const std::array<double*, C::stages>& stage) {
    constexpr std::size_t D = C::stages;
    constexpr std::size_t V = W < lp::block_width ? W : lp::block_width;
    // Packs per group of lanes, their running values kept in registers.
    constexpr std::size_t G = W / V < 4 ? W / V : 4;
    using P = lp::Pack<V>;
    const P a = lp::broadcast<V>(alpha), b = lp::broadcast<V>(beta);
    const std::uint64_t start = D * (p - 1);
    for (std::size_t lane0 = 0; lane0 < W; lane0 += V * G) {
        P e[G][D]{};
        for (std::size_t g = 0; g < G; ++g)
            e[g][0] = lp::make_pack<V>([&](std::size_t k) { return x[lane0 + g * V + k][0]; });
        // Positions ((A - 1)(p - 1), A (p - 1)] with A stages running; stage
        // A starts at the end of the range.
        const auto range = [&]<std::size_t A>() {
            const std::uint64_t from = (A - 1) * (p - 1) + 1;
            const std::uint64_t to = A < D ? A * (p - 1) + 1 : start;
            for (std::uint64_t i = from; i < to; ++i) {
#pragma GCC unroll 4
                for (std::size_t g = 0; g < G; ++g) {
                    const P xi = lp::make_pack<V>([&](std::size_t k) { return x[lane0 + g * V + k][i]; });
                    e[g][0] = C::step(e[g][0], a, b, xi);
#pragma GCC unroll 4
                    for (std::size_t s = 1; s < A; ++s) e[g][s] = C::step(e[g][s], a, b, e[g][s - 1]);
                    if (A >= 2) {
                        for (std::size_t k = 0; k < V; ++k) {
                            const std::size_t l = lane0 + g * V + k;
                            if (ema[l] != nullptr) ema[l][i - p] = lp::lane<V>(e[g][0], k);
                            if constexpr (D == 3 && A == 3) {
                                if (mid[l] != nullptr) mid[l][i - 2 * (p - 1)] = lp::lane<V>(C::mid(e[g]), k);
                            } else if constexpr (D == 3 && A == 2) {
                                if (mid[l] != nullptr && i == 2 * (p - 1)) mid[l][0] = lp::lane<V>(C::mid(e[g]), k);
                            }
                        }
                    }
                }
            }
            if constexpr (A < D)
                for (std::size_t g = 0; g < G; ++g) e[g][A] = e[g][A - 1];
        };
        range.template operator()<1>();
        range.template operator()<2>();
        if constexpr (D == 3) range.template operator()<3>();
        for (std::size_t g = 0; g < G; ++g)
            for (std::size_t s = 0; s < D; ++s)
                for (std::size_t k = 0; k < V; ++k) stage[s][lane0 + g * V + k] = lp::lane<V>(e[g][s], k);
    }
}

// First input position of the cascade of k stages (k = 1: the EMA, which
// starts one position later than the chain's (p - 1) steps).
constexpr std::uint64_t first_position(std::uint64_t k, std::uint64_t p) { return k == 1 ? p : k * (p - 1); }

// The lane spec of a cascade. C describes it:
//   static constexpr std::size_t stages;          // 2 or 3
//   using Options;                                // its option facts (core/options.hpp)
//   using Lane, State;                            // the running values, the returned state
//   static std::array<double*, stages> fields(Lane&);   // the running values, stage by stage
//   static smoothing::Multipliers multipliers(std::uint64_t period);   // for a period >= 1
//   template <class P> static P step(P prev, P alpha, P beta, P x);    // one smoothing step
//   template <class P> static P top(const P (&e)[stages]);             // the indicator's value
//   template <class P> static P mid(const P (&e)[stages]);             // three stages: DEMA
//   // The single-series warm-up through position stages * (p - 1) - 1 (position
//   // 0 for period 1), writing the optional outputs it reaches.
//   static Lane init_state(common::Slice x, std::uint64_t period, std::uint64_t steady,
//                          common::Outputs& outputs);
//   // The single-series steady step of x[0 .. n) (optional outputs null when
//   // not written).
//   static void run(const double* x, std::size_t n, Lane&, double* top, double* mid, double* ema,
//                   double alpha, double beta);
//   static State finish(Lane&&, const Params&);
// Optional output k of the lane windows (1 <= k < stages) is the cascade of
// stages - k stages, selected by index stages - 1 - k of the selection.
template <class C>
struct Driver {
    static constexpr std::size_t D = C::stages;
    static constexpr std::size_t inputs = 1;
    using State = typename C::State;
    using Lane = typename C::Lane;
    using Options = typename C::Options;
    // Steps left when a unit joins the lanes: a multiple of this (see seed).
    static constexpr std::uint64_t join_grid = 32;
    // Runs this long take the blocks in some cases (see run_kernel).
    static constexpr std::size_t blocks_from = 16384;

    // The running values of W lanes stage by stage, W consecutive values per
    // stage (the kernel's `stage` rows), gathered from and scattered back
    // into the lanes' records.
    template <std::size_t W>
    struct StageRows {
        double v[D][W]{};
        std::array<double*, D> stages() {
            std::array<double*, D> r;
            for (std::size_t s = 0; s < D; ++s) r[s] = v[s];
            return r;
        }
        void gather(std::size_t k, Lane& lane) {
            const auto f = C::fields(lane);
            for (std::size_t s = 0; s < D; ++s) v[s][k] = *f[s];
        }
        void scatter(std::size_t k, Lane& lane) const {
            const auto f = C::fields(lane);
            for (std::size_t s = 0; s < D; ++s) *f[s] = v[s][k];
        }
    };

    // The output vectors of a unit over n values. The lanes start at
    // position D (p - 1), where output k's slot is D (p - 1) -
    // first_position(D - k) ahead of the top output's.
    static lanes::Seed<Lane> shell(std::uint64_t n, const Params& p, common::OptionalOutputs sel) {
        const std::uint64_t start = D * (p.period - 1);
        lanes::Seed<Lane> s;
        s.outputs.resize(D);
        s.outputs[0].resize(n - start);
        for (std::size_t k = 1; k < D; ++k) {
            const std::uint64_t first = first_position(D - k, p.period);
            if (sel.get(D - 1 - k)) s.outputs[k].resize(n - first);
            s.out_shift[k] = static_cast<std::int64_t>(start) - static_cast<std::int64_t>(first);
        }
        s.in_pos = start;
        return s;
    }

    // Joins the lanes with a multiple of join_grid steps left, the steps
    // before taken here by the single-series step (the same bits). Every
    // unit ends at the end of its series, so units whose warm-ups end within
    // one grid cell of each other join at one position: the option sets of
    // a multi-option run, whose warm-ups end a few steps apart, then run in a
    // few wide batches of whole blocks instead of in narrow batches of a few
    // steps at every join (PERFORMANCE.md, "Cascades (DEMA, TEMA)").
    static void join(lanes::Seed<Lane>& s, common::Slice x, const Params& p) {
        const std::uint64_t extra = (x.size() - s.in_pos) % join_grid;
        if (extra == 0) return;
        const auto slot = [&](std::size_t k) -> double* {
            if (s.outputs[k].empty()) return nullptr;
            return s.outputs[k].data() + static_cast<std::int64_t>(s.out_pos) + s.out_shift[k];
        };
        const smoothing::Multipliers m = C::multipliers(p.period);
        C::run(x.data() + s.in_pos, extra, s.lane, slot(0), D == 3 ? slot(1) : nullptr, slot(D - 1), m[0], m[1]);
        s.in_pos += extra;
        s.out_pos += extra;
    }

    // One unit: the single-series warm-up. Period 1 steps its seed position
    // once more here (as the single-series path does), so its lanes start at
    // position 1, whose EMA slot is one behind the top slot.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s = shell(x.size(), p, sel);
        s.lane = C::init_state(x, p.period, x.size() - s.in_pos, s.outputs);
        if (p.period == 1) {
            double* mid = D == 3 && !s.outputs[1].empty() ? s.outputs[1].data() : nullptr;
            const smoothing::Multipliers m = C::multipliers(p.period);
            C::run(x.data(), 1, s.lane, s.outputs[0].data(), mid, nullptr, m[0], m[1]);
            s.in_pos = 1;
            s.out_pos = 1;
        }
        join(s, x, p);
        return s;
    }

    // N series of one period: the warm-up in lanes from period 2 on (period
    // 1 has no steps to share and a quirk of its own): the lanes take the
    // warm-up steps of several series per operation.
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<lanes::Seed<Lane>, N> seeds;
        if (p.period < 2) {
            for (std::size_t i = 0; i < N; ++i) seeds[i] = seed(assets[i], p, sel);
            return seeds;
        }
        std::array<const double*, N> x;
        std::array<double*, N> ema{}, mid{};
        for (std::size_t i = 0; i < N; ++i) {
            const common::Slice series = assets[i][0];
            ensure(series.size() >= Options::min_len(p), "cascade: warm-up outside the series");
            seeds[i] = shell(series.size(), p, sel);
            x[i] = series.data();
            auto& o = seeds[i].outputs;
            if (!o[D - 1].empty()) ema[i] = o[D - 1].data();
            if (D == 3 && !o[1].empty()) mid[i] = o[1].data();
        }
        StageRows<N> rows;
        const smoothing::Multipliers m = C::multipliers(p.period);
        warm_up_lanes<C, N>(x, p.period, m[0], m[1], ema, mid, rows.stages());
        for (std::size_t i = 0; i < N; ++i) rows.scatter(i, seeds[i].lane);
        for (std::size_t i = 0; i < N; ++i) join(seeds[i], assets[i][0], p);
        return seeds;
    }

    // The kernel of a batch: per-lane constants, series, outputs and stage
    // values in place.
    template <std::size_t W, bool Shared, bool Mid, bool Ema>
    static Kernel<C, W, Shared, Mid, Ema> kernel_for(const lanes::Batch<W, Lane, Params>& b,
                                                     const std::array<double*, D>& stages) {
        Kernel<C, W, Shared, Mid, Ema> k;
        for (std::size_t j = 0; j < k.M; ++j) {
            const smoothing::Multipliers m = C::multipliers(b.param(j).period);
            k.alpha[j] = m[0];
            k.beta[j] = m[1];
        }
        for (std::size_t j = 0; j < std::size(k.in); ++j) k.in[j] = b.input(j, 0).data();
        for (std::size_t j = 0; j < W; ++j) {
            std::size_t o = 0;
            k.out[o++][j] = b.output(j, 0).data();
            if constexpr (Mid) k.out[o++][j] = b.output(j, 1).data();
            if constexpr (Ema) k.out[o++][j] = b.output(j, D - 1).data();
        }
        for (std::size_t s = 0; s < D; ++s) k.stage[s] = stages[s];
        return k;
    }

    template <std::size_t W, bool Shared, bool Mid, bool Ema>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b, const std::array<double*, D>& stages) {
        auto k = kernel_for<W, Shared, Mid, Ema>(b, stages);
        constexpr std::size_t V = W < lp::block_width ? W : lp::block_width;
        if constexpr (V == 1) {
            lp::run_chains<W>(k, b.steps);
        } else {
            // Scheme, packs per pass and output delay as measured on the first
            // Zen generation (PERFORMANCE.md, "Cascades (DEMA, TEMA)"):
            // skewed throughout; three stages two packs without optional
            // outputs, one pack with outputs delayed with them (two crowd the
            // registers); two stages two packs with outputs delayed, but four
            // undelayed over one series without the EMA; over separate series
            // with the EMA, whose three streams per lane leave the caches on
            // long runs, blocks from `blocks_from` steps on.
            constexpr bool opt = Mid || Ema;
            constexpr std::size_t G0 = D == 3 ? (opt ? 1 : 2) : (Shared && !opt ? 4 : 2);
            constexpr std::size_t L = D == 3 ? (opt ? 1 : 0) : (Shared && !opt ? 0 : 1);
            constexpr std::size_t G = W / V < G0 ? W / V : G0;
            if constexpr (D == 2 && !Shared && Ema) {
                if (b.steps >= blocks_from) {
                    run_staggered<W, V, G, false, 0>(k, b.steps);
                    return;
                }
            }
            run_staggered<W, V, G, true, L>(k, b.steps);
        }
    }

    // W lanes, each over its own series (Shared false) or all over lane 0's
    // window of the one series (Shared true: the scheduler keeps the running
    // option sets at one position). Each optional output must be requested
    // in all lanes or in none: the kernel writes it in every lane.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool mid = D == 3 && !b.output(0, 1).empty();
        const bool ema = !b.output(0, D - 1).empty();
        StageRows<W> rows;
        for (std::size_t k = 0; k < W; ++k) {
            if constexpr (D == 3)
                ensure(b.output(k, 1).empty() != mid, "cascade: optional output in some lanes only");
            ensure(b.output(k, D - 1).empty() != ema, "cascade: optional output in some lanes only");
            // One option set for a multi-series run.
            if constexpr (!Shared) ensure(&b.param(k) == &b.param(0), "cascade: lanes of another option set");
            rows.gather(k, b.lane(k));
        }
        const std::array<double*, D> stages = rows.stages();
        if constexpr (D == 3) {
            if (mid && ema)
                run_kernel<W, Shared, true, true>(b, stages);
            else if (mid)
                run_kernel<W, Shared, true, false>(b, stages);
        }
        if (!mid && ema)
            run_kernel<W, Shared, false, true>(b, stages);
        else if (!mid)
            run_kernel<W, Shared, false, false>(b, stages);
        for (std::size_t k = 0; k < W; ++k) rows.scatter(k, b.lane(k));
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return C::finish(std::move(lane), p);
    }
};

}  // namespace kelvox::kernels::cascade
