// Lane packs and the chain driver: transposes move values without touching
// their bits, the pack fma rounds once per lane, and every chain kernel gives
// lane for lane the single-series results at every lane count (1 to 16),
// every pack width (1, 2, and 4 where the target has AVX) and step counts
// around the block size, with lanes of different periods, histories and
// values. The EMA cascades likewise, through their lane specs and with their
// stages staggered both ways at every pass size and output delay, for every
// selection of optional outputs. The ATR kernels keep the lane true-range rule on awkward
// bars.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "check.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/atr/atr_simd.hpp"
#include "indicators/dema/dema_lanes.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_lanes.hpp"
#include "indicators/natr/natr.hpp"
#include "indicators/sma/sma.hpp"
#include "indicators/sma/sma_lanes.hpp"
#include "indicators/tema/tema_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "indicators/wilders/wilders_lanes.hpp"
#include "indicators/wma/wma.hpp"
#include "indicators/wma/wma_simd.hpp"
#include "kernels/lane_packs.hpp"
#include "kernels/cascade_lanes.hpp"
#include "kernels/lane_chains.hpp"
#include "kernels/smoothing_lanes.hpp"
#include "lanes/road_train.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;

namespace lane_chains_test {

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

double bits_to_double(std::uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

template <std::size_t V>
void transpose_moves_values_only() {
    // Distinct values, among them a NaN with a payload and a negative zero.
    auto value = [](std::size_t a, std::size_t b) {
        if (a == 1 && b == 0) return bits_to_double(0x7ff8000000000123ull);
        if (a == 0 && b == V - 1) return -0.0;
        return 10.0 * double(a) + double(b) + 0.125;
    };
    lp::Pack<V> r[V];
    for (std::size_t a = 0; a < V; ++a)
        for (std::size_t b = 0; b < V; ++b) r[a][b] = value(a, b);
    lp::transpose<V>(r);
    for (std::size_t a = 0; a < V; ++a)
        for (std::size_t b = 0; b < V; ++b) CHECK_BITS(r[a][b], value(b, a));
    lp::transpose<V>(r);
    for (std::size_t a = 0; a < V; ++a)
        for (std::size_t b = 0; b < V; ++b) CHECK_BITS(r[a][b], value(a, b));
}

template <std::size_t V>
void loads_and_stores_at_any_alignment() {
    std::vector<double> src(V + 3), dst(V + 3, 0.0);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = double(i) + 0.5;
    for (std::size_t off = 0; off < 3; ++off) {
        const lp::Pack<V> p = lp::load<V>(src.data() + off);
        for (std::size_t k = 0; k < V; ++k) CHECK_BITS(lp::lane<V>(p, k), src[off + k]);
        lp::store<V>(dst.data() + off, p);
        for (std::size_t k = 0; k < V; ++k) CHECK_BITS(dst[off + k], src[off + k]);
    }
}

template <std::size_t V>
void pack_fma_rounds_once_per_lane() {
    // a * b + c where the fused result differs from the product rounded
    // first, and the special cases.
    const double e = std::ldexp(1.0, -30);
    const double as[] = {1.0 + e, 0.1, -3.0, inf, qnan, 1e308, -0.0, 5.0};
    const double bs[] = {1.0 - e, 10.0, 0.5, 0.0, 1.0, 10.0, 2.0, 0.2};
    const double cs[] = {-1.0, -1.0, 1.5, 1.0, 2.0, -1e308, 0.0, -1.0};
    for (std::size_t base = 0; base + V <= 8; base += V) {
        const auto a = lp::make_pack<V>([&](std::size_t k) { return as[base + k]; });
        const auto b = lp::make_pack<V>([&](std::size_t k) { return bs[base + k]; });
        const auto c = lp::make_pack<V>([&](std::size_t k) { return cs[base + k]; });
        const lp::Pack<V> r = lp::fma(a, b, c);
        for (std::size_t k = 0; k < V; ++k)
            CHECK_BITS(lp::lane<V>(r, k), std::fma(as[base + k], bs[base + k], cs[base + k]));
    }
    CHECK(lp::fma(1.0 + e, 1.0 - e, -1.0) != (1.0 + e) * (1.0 - e) - 1.0);
}

// Widths beyond the target's vector registers only where they exist (a
// build without AVX never uses 4-wide packs).
template <std::size_t V>
void packs() {
    if constexpr (V <= lp::native_width) {
        if constexpr (V > 1) transpose_moves_values_only<V>();
        loads_and_stores_at_any_alignment<V>();
        pack_fma_rounds_once_per_lane<V>();
    }
}

// Lane k's series: its own shape and magnitude, a non-finite value in a few
// lanes, long enough for `steps` values after a history of `history`.
std::vector<double> lane_series(std::size_t k, std::size_t history, std::size_t steps) {
    std::vector<double> x(history + steps + 1);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 40.0 + 15.0 * std::sin(0.37 * double(i) + double(k)) + double(k) * 1e3 + 1e-3 * double(i % 11);
    if (k % 5 == 3 && x.size() > 6) x[x.size() / 2] = qnan;
    if (k % 7 == 6 && x.size() > 6) x[x.size() / 3] = inf;
    return x;
}

std::uint64_t lane_period(std::size_t k) { return 1 + (k * 5) % 13; }

// Equal bits, except that any NaN matches any NaN: which of two NaN operands
// an add passes on is the compiler's choice of operand order, on every path.
bool alike(double a, double b) { return check::same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }
bool same(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!alike(a[i], b[i])) return false;
    return true;
}

// The smoothings over their own series (one multiplier pair) and over one
// shared series (a pair per lane).
template <class Driver, std::size_t W, std::size_t V, class Single>
void smoothing_lanes(std::size_t steps, Single single) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    double value[W], start[W];
    simd_indicators::smoothing::SeriesKernel<Driver, W> k;
    const auto m = Driver::parse(std::vector<double>{6.0}).value().multipliers;
    for (std::size_t j = 0; j < W; ++j) {
        x[j] = lane_series(j, 0, steps);
        start[j] = value[j] = 30.0 + double(j);
        k.in[j] = x[j].data();
        k.out[j] = out[j].data();
        k.value[j] = &value[j];
    }
    k.m = m;
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const double end = single(x[j].data(), want[j].data(), steps, m[0], m[1], start[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(value[j], end));
    }

    // One series, each lane with the multipliers of its own period.
    const std::vector<double> shared = lane_series(2, 0, steps);
    simd_indicators::smoothing::SharedKernel<Driver, W> s;
    s.in = shared.data();
    for (std::size_t j = 0; j < W; ++j) {
        const auto mj = Driver::parse(std::vector<double>{double(lane_period(j))}).value().multipliers;
        s.m0[j] = mj[0];
        s.m1[j] = mj[1];
        start[j] = value[j] = 20.0 - double(j);
        s.out[j] = out[j].data();
        s.value[j] = &value[j];
    }
    lp::run_chains<W, V>(s, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const double end = single(shared.data(), want[j].data(), steps, s.m0[j], s.m1[j], start[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(value[j], end));
    }
}

// Running sums: each lane with its own period, so its own history length.
template <std::size_t W, std::size_t V>
void sum_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    double sum[W], start[W];
    sma::SumKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = sum[j] = 100.0 * double(j) + 0.3;
        k.leave[j] = x[j].data();
        k.enter[j] = x[j].data() + p;
        k.out[j] = out[j].data();
        k.value[j] = &sum[j];
        k.factor[j] = 1.0 / double(p);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const double end = sma::advance(x[j].data(), want[j].data(), steps, p, 1.0 / double(p), start[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(sum[j], end));
    }
}

// Weighted sums, with and without the window mean.
template <std::size_t W, std::size_t V, bool Sma>
void weighted_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), wout(W, std::vector<double>(steps)), sout(W, std::vector<double>(steps));
    std::vector<std::vector<double>> wwant(W, std::vector<double>(steps)), swant(W, std::vector<double>(steps));
    wma::State sums[W], start[W];
    wma_simd::SumsKernel<W, Sma> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = sums[j] = wma::State::init_state(std::span<const double>(x[j].data(), p));
        k.leave[j] = x[j].data();
        k.enter[j] = x[j].data() + p;
        k.wma_out[j] = wout[j].data();
        k.sma_out[j] = Sma ? sout[j].data() : nullptr;
        k.sums[j] = &sums[j];
        k.mult[j] = wma::multipliers_for(p);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const wma::State end = wma::advance(start[j], wma::multipliers_for(p), x[j].data() + p, x[j].data(), steps,
                                            wwant[j].data(), Sma ? swant[j].data() : nullptr);
        CHECK(same(wout[j], wwant[j]));
        if (Sma) CHECK(same(sout[j], swant[j]));
        CHECK(alike(sums[j].sum, end.sum));
        CHECK(alike(sums[j].weighted_sum, end.weighted_sum));
    }
}

// Bars of lane k with the awkward cases of the lane true range in some
// lanes: a NaN high or low, high below low, signed zeros tied with the
// previous close, infinities.
struct LaneBars {
    std::vector<double> h, l, c;
};
LaneBars lane_bars(std::size_t k, std::size_t steps) {
    LaneBars b;
    b.c = lane_series(k, 0, steps);
    for (std::size_t i = 0; i < b.c.size(); ++i) {
        const double spread = 0.5 + 0.25 * std::cos(0.9 * double(i) + double(k));
        b.h.push_back(b.c[i] + spread);
        b.l.push_back(b.c[i] - spread);
    }
    const std::size_t n = b.c.size();
    if (k % 3 == 1 && n > 4) b.h[n / 2] = qnan;
    if (k % 4 == 2 && n > 4) b.l[n / 3] = qnan;
    if (k % 3 == 2 && n > 3) std::swap(b.h[n - 2], b.l[n - 2]);
    if (k % 5 == 4 && n > 5) {
        // Ties of opposite signs: high with the previous close, then low.
        b.c[n - 5] = -0.0;
        b.h[n - 4] = 0.0;
        b.l[n - 4] = 0.0;
        b.c[n - 4] = 0.0;
        b.h[n - 3] = 1.0;
        b.l[n - 3] = -0.0;
    }
    if (k % 6 == 5 && n > 6) b.l[n / 4] = -inf;
    return b;
}

// ATR's lanes against the lane step of one record at a time: over their own
// bars, with every output (the true ranges taken straight into their output)
// and without the true ranges (taken into rows of the kernel's own), and over
// one lane's bars (the true ranges taken once) with the multipliers of each
// lane's period. Runs of units_from steps and more take each series alone.
template <std::size_t W, std::size_t V>
void atr_kernels(std::size_t steps) {
    std::vector<LaneBars> bars;
    for (std::size_t j = 0; j < W; ++j) bars.push_back(lane_bars(j, steps));
    // One series for all lanes: with ties and no NaN for an even step count,
    // with a NaN high for an odd one.
    const LaneBars one = lane_bars(steps % 2 ? 1 : 9, steps);
    atr::State start[W];
    atr_lanes::Chain<W> chain{};
    for (std::size_t j = 0; j < W; ++j) {
        start[j] = atr::State{1.0 + 0.5 * double(j), j % 4 == 3 ? qnan : bars[j].c[0] - 0.25};
        chain.factor[j] = atr::multipliers_for(lane_period(j))[0];
        chain.h[j] = atr::multipliers_for(lane_period(j))[1];
    }
    for (int run = 0; run < 3; ++run) {
        const bool shared = run == 2, with_tr = run != 1;
        std::vector<std::vector<double>> natr(W, std::vector<double>(steps)), atrs = natr, trs = natr;
        double value[W];
        atr_lanes::Bars<W> in{};
        for (std::size_t j = 0; j < W; ++j) {
            const LaneBars& b = shared ? one : bars[j];
            value[j] = start[j].atr;
            chain.value[j] = &value[j];
            in.high[j] = b.h.data();
            in.low[j] = b.l.data();
            in.close[j] = b.c.data();
            in.first_pc[j] = start[shared ? 0 : j].prev_close;
            in.natr[j] = natr[j].data();
            in.atr[j] = atrs[j].data();
            in.tr[j] = trs[j].data();
        }
        if (shared)
            atr_lanes::run_lanes<true, true, true, true, V>(chain, in, steps);
        else if (with_tr)
            atr_lanes::run_lanes<false, true, true, true, V>(chain, in, steps);
        else
            atr_lanes::run_lanes<false, true, true, false, V>(chain, in, steps);

        for (std::size_t j = 0; j < W; ++j) {
            const auto m = math::LaneVector<1>(chain.factor[j]), h = math::LaneVector<1>(chain.h[j]);
            const LaneBars& b = shared ? one : bars[j];
            atr_simd::SimdState<1> ref;
            ref.atr = math::LaneVector<1>(start[j].atr);
            ref.prev_close = math::LaneVector<1>(start[shared ? 0 : j].prev_close);
            bool ok = true;
            for (std::size_t i = 0; i < steps; ++i) {
                const double t = ref.step(math::LaneVector<1>(b.h[i]), math::LaneVector<1>(b.l[i]),
                                          math::LaneVector<1>(b.c[i]), m, h)[0];
                const double a = ref.atr[0];
                ok = ok && (!with_tr || alike(trs[j][i], t)) && alike(atrs[j][i], a) &&
                     alike(natr[j][i], natr::normalize(a, b.c[i]));
            }
            CHECK(ok);
            CHECK(alike(value[j], ref.atr[0]));
        }
    }
}

// The stage values of a cascade's running state.
std::vector<double> stage_values(const dema::State& s) { return {s.ema1, s.ema2}; }
std::vector<double> stage_values(const tema::State& s) { return {s.dema_state.ema1, s.dema_state.ema2, s.ema3}; }
dema::State cascade_state(const dema::State*, const double* e) { return {e[0], e[1]}; }
tema::State cascade_state(const tema::State*, const double* e) { return {{e[0], e[1]}, e[2]}; }

// Lane k's series for the cascades: the chain kernels' series with signed
// zeros and a huge value in some lanes.
std::vector<double> cascade_series(std::size_t k, std::size_t steps) {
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
// blocks), G packs of V lanes per pass, instead of through the lane spec.
template <class Driver, class C, std::size_t W, bool Shared>
void cascade_batch(std::size_t steps, unsigned sel, void (*stagger)(const void*, std::size_t) = nullptr) {
    namespace rt = simd_indicators::road_train;
    namespace cs = simd_indicators::cascade;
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
        params[j] = *Driver::parse(std::vector<double>{double(Shared ? lane_period(j) : 6)});
        param_ptrs[j] = Shared ? &params[j] : &params[0];
    }
    const lanes::Batch<W, Lane, cs::Params> b{inputs, outputs, states, param_ptrs, steps};
    if (stagger)
        stagger(&b, steps);
    else if constexpr (Shared)
        Driver::template run_options<W>(b);
    else
        Driver::template run_assets<W>(b);
    for (std::size_t j = 0; j < W; ++j) {
        const auto& m = param_ptrs[j]->multipliers;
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
// scheme and output delay (the lane spec picks one of each for the target).
template <class C, std::size_t W, bool Shared, bool Mid, bool Ema, std::size_t V, std::size_t G, bool Skewed,
          std::size_t L>
void stagger_batch(const void* batch, std::size_t steps) {
    namespace cs = simd_indicators::cascade;
    const auto& b = *static_cast<const lanes::Batch<W, typename C::Lane, cs::Params>*>(batch);
    auto s = C::template Simd<W>::create(b.lanes);
    const auto stages = C::template stage_values<W>(s);
    auto k = cs::Driver<C>::template kernel_for<W, Shared, Mid, Ema>(b, stages);
    cs::run_staggered<W, V, G, Skewed, L>(k, steps);
    s.write_states(b.lanes);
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

template <class Driver, class C>
void staggered_passes(std::size_t steps) {
    staggered_lanes<Driver, C, 2, 2, 1, false>(steps);
    staggered_lanes<Driver, C, 4, 2, 2, true>(steps);
    staggered_lanes<Driver, C, 8, 2, 1, true>(steps);
    staggered_lanes<Driver, C, 16, 2, 2, false>(steps);
    staggered_lanes<Driver, C, 8, 2, 4, false>(steps);
    staggered_lanes<Driver, C, 16, 2, 4, true>(steps);
    staggered_lanes<Driver, C, 4, 4, 1, false>(steps);
    staggered_lanes<Driver, C, 16, 4, 2, true>(steps);
}

// The warm-up of N series in lanes against each series' own warm-up: the
// same lane state, join position, and optional outputs written, for ragged
// lengths (the shortest a period accepts among them), a NaN, an infinity and
// every selection.
template <class Driver, class C, std::size_t N>
void cascade_warm_ups(std::uint64_t period) {
    namespace cs = simd_indicators::cascade;
    constexpr std::size_t D = C::stages;
    const cs::Params p = *Driver::parse(std::vector<double>{double(period)});
    std::vector<std::vector<double>> x(N);
    std::array<common::Inputs<1>, N> assets;
    for (std::size_t k = 0; k < N; ++k) {
        const std::size_t n = Driver::min_len(p) + (k * 37) % 90;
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

TEST(cascade_warm_ups_in_lanes_equal_single_warm_ups) {
    for (std::uint64_t period : {1, 2, 3, 14, 200}) {
        cascade_warm_ups<dema::DemaDriver, dema::Cascade, 16>(period);
        cascade_warm_ups<dema::DemaDriver, dema::Cascade, 4>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 16>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 2>(period);
        cascade_warm_ups<tema::TemaDriver, tema::Cascade, 1>(period);
    }
}

template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    smoothing_lanes<ema::EmaDriver, W, V>(steps, ema::run);
    smoothing_lanes<wilders::WildersDriver, W, V>(steps, wilders::run);
    sum_lanes<W, V>(steps);
    weighted_lanes<W, V, false>(steps);
    weighted_lanes<W, V, true>(steps);
    atr_kernels<W, V>(steps);
}

template <std::size_t V>
void every_lane_count(std::size_t steps) {
    if constexpr (V <= lp::native_width) {
        every_kernel<1, V>(steps);
        every_kernel<2, V>(steps);
        every_kernel<4, V>(steps);
        every_kernel<8, V>(steps);
        every_kernel<16, V>(steps);
    }
}

}  // namespace lane_chains_test

using namespace lane_chains_test;

TEST(lane_packs_move_values_and_round_per_lane) {
    packs<1>();
    packs<2>();
    packs<4>();
}

TEST(atr_lanes_over_long_runs_equal_the_lane_step) {
    // Past one chunk of rows, and long enough to take each series alone.
    atr_kernels<16, 2>(1500);
    atr_kernels<16, 2>(atr_lanes::units_from);
    atr_kernels<2, 2>(atr_lanes::units_from + 3);
}

TEST(chain_kernels_equal_single_series_at_every_width) {
    // Around the block sizes: none, part of a block, whole blocks, a tail.
    for (std::size_t steps : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 130}) {
        every_lane_count<1>(steps);
        every_lane_count<2>(steps);
        every_lane_count<4>(steps);
    }
}

TEST(cascade_lanes_equal_single_series_at_every_width) {
    // Blocks of the pack width: none, fewer blocks than the outputs' delay,
    // a tail after whole blocks.
    for (std::size_t steps : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17, 33, 130}) {
        cascade_lanes<dema::DemaDriver, dema::Cascade, 1>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 2>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 4>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 8>(steps);
        cascade_lanes<dema::DemaDriver, dema::Cascade, 16>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 1>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 2>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 4>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 8>(steps);
        cascade_lanes<tema::TemaDriver, tema::Cascade, 16>(steps);
        staggered_passes<dema::DemaDriver, dema::Cascade>(steps);
        staggered_passes<tema::TemaDriver, tema::Cascade>(steps);
    }
}
