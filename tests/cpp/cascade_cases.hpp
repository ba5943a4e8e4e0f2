// The EMA cascades (DEMA, TEMA) over lanes against their single-series
// steps: one scheduler batch through the lane description or with an explicit
// staggering scheme, and the warm-ups in lanes. Shared by the test files
// that split these cases between them (each file compiles on its own).
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "check.hpp"
#include "indicators/dema/dema_lanes.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "kernels/smoothings.hpp"
#include "kernels/packs.hpp"
#include "lane_cases.hpp"
#include "lanes/road_train.hpp"

namespace cascade_cases {

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;
using namespace lane_cases;


// The stage values of a cascade's running state.
inline std::vector<double> stage_values(const dema::State& s) { return {s.ema1, s.ema2}; }
inline std::vector<double> stage_values(const tema::State& s) { return {s.dema_state.ema1, s.dema_state.ema2, s.ema3}; }
inline dema::State cascade_state(const dema::State*, const double* e) { return {e[0], e[1]}; }
inline tema::State cascade_state(const tema::State*, const double* e) { return {{e[0], e[1]}, e[2]}; }

// Lane k's series for the cascades: the chain kernels' series with signed
// zeros and a huge value in some lanes.
inline std::vector<double> cascade_series(std::size_t k, std::size_t steps) {
    std::vector<double> x = lane_series(k, 0, steps);
    if (k % 3 == 1 && x.size() > 3) x[1] = -0.0, x[2] = 0.0;
    if (k % 4 == 2 && x.size() > 5) x[x.size() - 3] = 1e308;
    return x;
}

// The cascade lanes (DEMA, TEMA) of one scheduler batch against the
// single-series steady step, lane by lane: over their own series with one
// option set (Shared false) or over one series with an option set per lane,
// for the optional outputs selected by `sel` (bit k: optional output k + 1).
// `stagger` runs the kernel with its stages staggered (skewed by steps or by
// blocks), G packs of V lanes per pass, instead of through the lane description.
template <class Driver, class C, std::size_t W, bool Shared>
void cascade_batch(std::size_t steps, unsigned sel, void (*stagger)(const void*, std::size_t) = nullptr) {
    namespace rt = kelvox::lanes::road_train;
    namespace cs = kernels::cascade;
    constexpr std::size_t D = C::stages;
    using Lane = typename C::Lane;
    std::vector<std::vector<double>> x(W), out(W * D);
    std::array<std::array<rt::InWindow, 1>, W> ins;
    std::array<std::array<rt::OutWindow, D>, W> outs;
    rt::LaneInputs<W> inputs;
    rt::LaneOutputs<W> outputs;
    std::array<Lane, W> lanes, start;
    rt::LaneStates<Lane, W> states;
    std::array<cs::Params, W> params;
    rt::LaneParams<cs::Params, W> param_ptrs;
    for (std::size_t j = 0; j < W; ++j) {
        x[j] = cascade_series(Shared ? 2 : j, steps);
        ins[j][0] = rt::InWindow(x[j].data(), steps);
        inputs[j] = ins[j];
        for (std::size_t o = 0; o < D; ++o) {
            const bool on = o == 0 || (sel >> (o - 1)) & 1;
            out[j * D + o].assign(on ? steps : 0, -7.0);
            outs[j][o] = rt::OutWindow(out[j * D + o]);
        }
        outputs[j] = outs[j];
        double e[D];
        for (std::size_t s = 0; s < D; ++s) e[s] = 30.0 + double(j) + 0.25 * double(s);
        lanes[j] = start[j] = cascade_state(&lanes[j], e);
        states[j] = &lanes[j];
        params[j] = cs::Params{Shared ? lane_period(j) : 6};
        param_ptrs[j] = Shared ? &params[j] : &params[0];
    }
    const lanes::Batch<W, Lane, cs::Params> b{inputs, outputs, states, param_ptrs, steps};
    if (stagger)
        stagger(&b, steps);
    else
        Driver::template run<W, Shared>(b);
    for (std::size_t j = 0; j < W; ++j) {
        const auto m = C::multipliers(param_ptrs[j]->period);
        std::vector<double> want[D];
        for (std::size_t o = 0; o < D; ++o) want[o].assign(out[j * D + o].size(), -7.0);
        Lane lane = start[j];
        const auto at = [&](std::size_t o) { return want[o].empty() ? nullptr : want[o].data(); };
        C::run(x[j].data(), steps, lane, want[0].data(), D == 3 ? at(1) : nullptr, at(D - 1), m[0], m[1]);
        for (std::size_t o = 0; o < D; ++o) CHECK(same(out[j * D + o], want[o]));
        const std::vector<double> got = stage_values(lanes[j]), end = stage_values(lane);
        for (std::size_t s = 0; s < D; ++s) CHECK(alike(got[s], end[s]));
    }
}

// The staggered kernel of a batch with explicit pack width, packs per pass,
// scheme and output delay (the lane description picks one of each for the target).
template <class C, std::size_t W, bool Shared, bool Mid, bool Ema, std::size_t V, std::size_t G, bool Skewed,
          std::size_t L>
void stagger_batch(const void* batch, std::size_t steps) {
    namespace cs = kernels::cascade;
    const auto& b = *static_cast<const lanes::Batch<W, typename C::Lane, cs::Params>*>(batch);
    typename cs::Driver<C>::template StageRows<W> rows;
    for (std::size_t k = 0; k < W; ++k) rows.gather(k, b.lane(k));
    auto k = cs::Driver<C>::template kernel_for<W, Shared, Mid, Ema>(b, rows.stages());
    cs::run_staggered<W, V, G, Skewed, L>(k, steps);
    for (std::size_t k = 0; k < W; ++k) rows.scatter(k, b.lane(k));
}

template <class Driver, class C, std::size_t W>
void cascade_lanes(std::size_t steps) {
    constexpr std::size_t D = C::stages;
    for (unsigned sel = 0; sel < (1u << (D - 1)); ++sel) {
        cascade_batch<Driver, C, W, false>(steps, sel);
        cascade_batch<Driver, C, W, true>(steps, sel);
    }
}

// One pass size at pack width V, one scheme and output delay, for every
// selection of optional outputs.
template <class Driver, class C, std::size_t W, std::size_t V, std::size_t G, bool Shared, bool Skewed,
          std::size_t L>
void staggered_scheme(std::size_t steps) {
    cascade_batch<Driver, C, W, Shared>(steps, 0, stagger_batch<C, W, Shared, false, false, V, G, Skewed, L>);
    cascade_batch<Driver, C, W, Shared>(steps, C::stages == 3 ? 2 : 1,
                                        stagger_batch<C, W, Shared, false, true, V, G, Skewed, L>);
    if constexpr (C::stages == 3) {
        cascade_batch<Driver, C, W, Shared>(steps, 1, stagger_batch<C, W, Shared, true, false, V, G, Skewed, L>);
        cascade_batch<Driver, C, W, Shared>(steps, 3, stagger_batch<C, W, Shared, true, true, V, G, Skewed, L>);
    }
}

template <class Driver, class C, std::size_t W, std::size_t V, std::size_t G, bool Shared>
void staggered_lanes(std::size_t steps) {
    if constexpr (W % (V * G) == 0 && V <= lp::native_width) {
        staggered_scheme<Driver, C, W, V, G, Shared, false, 0>(steps);
        staggered_scheme<Driver, C, W, V, G, Shared, true, 0>(steps);
        staggered_scheme<Driver, C, W, V, G, Shared, true, 1>(steps);
    }
}

// Pass geometries (lanes, pack width, packs per pass, one shared series):
// narrow passes of one or two packs, then wide ones.
template <class Driver, class C>
void narrow_passes(std::size_t steps) {
    staggered_lanes<Driver, C, 2, 2, 1, false>(steps);
    staggered_lanes<Driver, C, 4, 2, 2, true>(steps);
    staggered_lanes<Driver, C, 8, 2, 1, true>(steps);
    staggered_lanes<Driver, C, 16, 2, 2, false>(steps);
}
template <class Driver, class C>
void wide_passes(std::size_t steps) {
    staggered_lanes<Driver, C, 8, 2, 4, false>(steps);
    staggered_lanes<Driver, C, 16, 2, 4, true>(steps);
    staggered_lanes<Driver, C, 4, 4, 1, false>(steps);
    staggered_lanes<Driver, C, 16, 4, 2, true>(steps);
}

// Step counts around the blocks of the pack width: none, fewer blocks than
// the outputs' delay, a tail after whole blocks.
inline constexpr std::size_t cascade_steps[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17, 33, 130};

// The warm-up of N series in lanes against each series' own warm-up: the
// same lane state, join position, and optional outputs written, for ragged
// lengths (the shortest a period accepts among them), a NaN, an infinity and
// every selection.
template <class Driver, class C, std::size_t N>
void cascade_warm_ups(std::uint64_t period) {
    namespace cs = kernels::cascade;
    constexpr std::size_t D = C::stages;
    const cs::Params p{period};
    std::vector<std::vector<double>> x(N);
    std::array<common::Inputs<1>, N> assets;
    for (std::size_t k = 0; k < N; ++k) {
        const std::size_t n = Driver::Options::min_len(p) + (k * 37) % 90;
        x[k] = cascade_series(k, n);
        if (k == 1) x[k][period] = std::numeric_limits<double>::quiet_NaN();
        if (k == 2) x[k][n / 2] = std::numeric_limits<double>::infinity();
        assets[k][0] = x[k];
    }
    for (unsigned sel = 0; sel < (1u << (D - 1)); ++sel) {
        const bool bits[2] = {(sel & 1) != 0, (sel & 2) != 0};
        const common::OptionalOutputs o{std::span<const bool>(bits, D - 1)};
        auto seeds = Driver::template seed_assets<N>(assets, p, o);
        for (std::size_t k = 0; k < N; ++k) {
            const auto want = Driver::seed(assets[k], p, o);
            const auto& got = seeds[k];
            CHECK(got.in_pos == want.in_pos && got.out_pos == want.out_pos);
            const std::vector<double> a = stage_values(got.lane), b = stage_values(want.lane);
            for (std::size_t s = 0; s < D; ++s) CHECK(alike(a[s], b[s]));
            CHECK(got.outputs.size() == want.outputs.size());
            for (std::size_t q = 1; q < D; ++q) {
                CHECK(got.out_shift[q] == want.out_shift[q]);
                // The top output's slots before the join are the lanes' to
                // write; the optional ones up to the join must agree.
                const std::size_t upto = std::min<std::size_t>(
                    want.outputs[q].size(), static_cast<std::size_t>(static_cast<std::int64_t>(want.out_pos) +
                                                                     want.out_shift[q]));
                CHECK(got.outputs[q].size() == want.outputs[q].size());
                bool ok = true;
                for (std::size_t i = 0; i < upto && i < got.outputs[q].size(); ++i)
                    ok = ok && alike(got.outputs[q][i], want.outputs[q][i]);
                CHECK(ok);
            }
            bool ok = true;
            for (std::size_t i = 0; i < want.out_pos; ++i) ok = ok && alike(got.outputs[0][i], want.outputs[0][i]);
            CHECK(ok);
        }
    }
}

}  // namespace cascade_cases
