// Lane packs and the chain driver: transposes move values without touching
// their bits, the pack fma rounds once per lane, and every chain kernel gives
// lane for lane the single-series results at every lane count (1 to 16),
// every pack width (1, 2, and 4 where the target has AVX) and step counts
// around the block size, with lanes of different periods, histories and
// values. The ATR kernels keep the lane true-range rule on awkward bars.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/cmo/cmo.hpp"
#include "indicators/cmo/cmo_lanes.hpp"
#include "indicators/ef/ef_lanes.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/ema/ema_lanes.hpp"
#include "indicators/natr/natr.hpp"
#include "indicators/rsi/rsi.hpp"
#include "indicators/rsi/rsi_lanes.hpp"
#include "indicators/sma/sma.hpp"
#include "indicators/sma/sma_lanes.hpp"
#include "indicators/stddev/stddev.hpp"
#include "indicators/stddev/stddev_window_lanes.hpp"
#include "indicators/volatility/volatility.hpp"
#include "indicators/volatility/volatility_lanes.hpp"
#include "indicators/wilders/wilders.hpp"
#include "indicators/wilders/wilders_lanes.hpp"
#include "indicators/wma/wma.hpp"
#include "indicators/wma/wma_lanes.hpp"
#include "kernels/packs.hpp"
#include "kernels/chains.hpp"
#include "kernels/smoothings.hpp"
#include "kernels/true_range.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;

namespace chains_test {

using namespace lane_cases;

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

// The smoothings over their own series (one multiplier pair) and over one
// shared series (a pair per lane).
template <class Driver, std::size_t W, std::size_t V, class Single>
void smoothing_lanes(std::size_t steps, Single single) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    double value[W], start[W];
    kernels::smoothing::SeriesKernel<Driver, W> k;
    const auto m = Driver::multipliers(6);
    for (std::size_t j = 0; j < W; ++j) {
        x[j] = lane_series(j, 0, steps);
        start[j] = value[j] = 30.0 + double(j);
        k.in[j] = x[j].data();
        k.out[j] = out[j].data();
        k.value[0][j] = &value[j];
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
    kernels::smoothing::SharedKernel<Driver, W> s;
    s.in = shared.data();
    for (std::size_t j = 0; j < W; ++j) {
        const auto mj = Driver::multipliers(lane_period(j));
        s.factor[0][j] = mj[0];
        s.factor[1][j] = mj[1];
        start[j] = value[j] = 20.0 - double(j);
        s.out[j] = out[j].data();
        s.value[0][j] = &value[j];
    }
    lp::run_chains<W, V>(s, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const double end = single(shared.data(), want[j].data(), steps, s.factor[0][j], s.factor[1][j], start[j]);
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
        k.slide_over(j, x[j].data(), p);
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
    wma::SumsKernel<W, Sma> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = sums[j] = wma::State::init_state(std::span<const double>(x[j].data(), p));
        k.slide_over(j, x[j].data(), p);
        k.wma_out[j] = wout[j].data();
        k.sma_out[j] = Sma ? sout[j].data() : nullptr;
        k.bind(j, &sums[j]);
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

// Window deviations, with and without the window mean, against the
// single-series slide and deviation.
template <std::size_t W, std::size_t V, bool Sma>
void deviation_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), dout(W, std::vector<double>(steps)), sout(W, std::vector<double>(steps));
    std::vector<std::vector<double>> dwant(W, std::vector<double>(steps)), swant(W, std::vector<double>(steps));
    stddev::State sums[W], start[W];
    stddev::window_lanes::DeviationKernel<W, Sma> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        start[j] = sums[j] = stddev::warm_up(x[j].data(), p);
        k.slide_over(j, x[j].data(), p);
        k.dev_out[j] = dout[j].data();
        k.sma_out[j] = Sma ? sout[j].data() : nullptr;
        k.bind(j, &sums[j], 1.0 / double(p));
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        std::array<double, 1> sum{start[j].sum}, sum_sq{start[j].sum_sq};
        stddev::run_lanes<1>(Sma, {x[j].data() + p}, {x[j].data()}, {dwant[j].data()}, {swant[j].data()}, sum, sum_sq,
                             {1.0 / double(p)}, steps);
        CHECK(same(dout[j], dwant[j]));
        if (Sma) CHECK(same(sout[j], swant[j]));
        CHECK(alike(sums[j].sum, sum[0]));
        CHECK(alike(sums[j].sum_sq, sum_sq[0]));
    }
}

// Windows of returns (VOLATILITY's chunks): any entering and leaving rows,
// against the single-series slide and output lane by lane.
template <std::size_t W, std::size_t V>
void return_window_lanes(std::size_t steps) {
    std::vector<std::vector<double>> r(W), old(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    double sum[W], sum_sq[W];
    volatility::WindowKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        r[j] = lane_series(j, 0, steps);
        old[j] = lane_series(j + 3, 0, steps);
        for (std::size_t t = 0; t < steps; ++t) {
            r[j][t] = r[j][t] * 1e-3;
            old[j][t] = old[j][t] * 1e-3;
        }
        sum[j] = 0.01 * double(j);
        sum_sq[j] = 0.02 + 0.001 * double(j);
        k.enter[j] = r[j].data();
        k.leave[j] = old[j].data();
        k.out[j] = out[j].data();
        k.value[0][j] = &sum[j];
        k.value[1][j] = &sum_sq[j];
        k.factor[0][j] = 1.0 / double(lane_period(j));
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        double s = 0.01 * double(j), q = 0.02 + 0.001 * double(j);
        const double m = 1.0 / double(lane_period(j));
        for (std::size_t t = 0; t < steps; ++t) {
            stddev::slide(s, q, r[j][t], old[j][t]);
            want[j][t] = volatility::output_of(s, q, m);
        }
        CHECK(same(out[j], want[j]));
        CHECK(alike(sum[j], s));
        CHECK(alike(sum_sq[j], q));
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

// ATR's lanes against the steps of one record at a time (the lane true
// range, then the Wilder update): over their own bars, with every output,
// without the true ranges, and with NATR or the average alone (lanes that
// meet a NaN high or low run again alone; five and six arrays per lane run
// one pack per pass, four two), and over one lane's bars (the true ranges
// taken once into a row) with the multipliers of each lane's period. Runs of
// units_from steps and more with the true ranges, and of
// units_from_without_tr and more without, take each series alone.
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
    for (int run = 0; run < 5; ++run) {
        const bool shared = run == 2, with_tr = run == 0 || run == 2, with_natr = run != 4, with_atr = run != 3;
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
            in.natr[j] = with_natr ? natr[j].data() : nullptr;
            in.atr[j] = with_atr ? atrs[j].data() : nullptr;
            in.tr[j] = with_tr ? trs[j].data() : nullptr;
        }
        if (shared)
            atr_lanes::run_lanes<true, true, true, true, V>(chain, in, steps);
        else if (with_tr)
            atr_lanes::run_lanes<false, true, true, true, V>(chain, in, steps);
        else if (!with_atr)
            atr_lanes::run_lanes<false, true, false, false, V>(chain, in, steps);
        else if (!with_natr)
            atr_lanes::run_lanes<false, false, true, false, V>(chain, in, steps);
        else
            atr_lanes::run_lanes<false, true, true, false, V>(chain, in, steps);

        for (std::size_t j = 0; j < W; ++j) {
            const LaneBars& b = shared ? one : bars[j];
            double a = start[j].atr, pc = start[shared ? 0 : j].prev_close;
            bool ok = true;
            for (std::size_t i = 0; i < steps; ++i) {
                const double t = kernels::true_range::by_extremes(b.h[i], b.l[i], pc);
                a = atr::wilder_step(a, chain.factor[j], chain.h[j], t);
                pc = b.c[i];
                ok = ok && (!with_tr || alike(trs[j][i], t)) && (!with_atr || alike(atrs[j][i], a)) &&
                     (!with_natr || alike(natr[j][i], natr::normalize(a, b.c[i])));
            }
            CHECK(ok);
            CHECK(alike(value[j], a));
        }
    }
}

// RSI: each lane over its own series with the weights of its own period,
// then every lane over one shared series.
template <std::size_t W, std::size_t V>
void rsi_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    rsi::State st[W], start[W];
    rsi::RsiKernel<W> k;
    const std::vector<double> shared = lane_series(3, 0, steps);
    for (bool one_series : {false, true}) {
        for (std::size_t j = 0; j < W; ++j) {
            x[j] = lane_series(j, 0, steps);
            const double* in = one_series ? shared.data() : x[j].data();
            start[j] = st[j] = rsi::State{0.5 + double(j), 2.0 * double(j), one_series ? 1.0 : double(j) - 3.0};
            const auto [h, l] = rsi::multipliers_for(lane_period(j));
            k.set_lane(j, st[j], in, out[j].data(), h, l);
        }
        lp::run_chains<W, V>(k, steps);
        for (std::size_t j = 0; j < W; ++j) {
            const auto [h, l] = rsi::multipliers_for(lane_period(j));
            rsi::advance(one_series ? shared.data() : x[j].data(), want[j].data(), steps, h, l, start[j]);
            CHECK(same(out[j], want[j]));
            CHECK(alike(st[j].up_sum, start[j].up_sum));
            CHECK(alike(st[j].down_sum, start[j].down_sum));
            CHECK(alike(st[j].prev_real, start[j].prev_real));
        }
    }
}

// CMO: each lane over its own window of its own period.
template <std::size_t W, std::size_t V>
void cmo_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    cmo::State st[W], start[W];
    cmo::CmoKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p + 1, steps);
        start[j] = st[j] = cmo::State::init_state(x[j], p);
        k.set_lane(j, st[j], x[j].data(), p, out[j].data());
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        cmo::advance(x[j].data(), want[j].data(), steps, lane_period(j), start[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(st[j].up_sum, start[j].up_sum));
        CHECK(alike(st[j].down_sum, start[j].down_sum));
    }
}

// The efficiency ratio's running sums, against the one-lane run in the lane
// order: each lane over its own window of its own period.
template <std::size_t W, std::size_t V>
void ef_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    double sum[W], start[W];
    ef::lane::SumKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p + 1, steps);
        start[j] = sum[j] = j % 4 == 1 ? 0.0 : 3.0 * double(j) + 0.5;
        k.set_lane(j, sum[j], x[j].data(), p, out[j].data());
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const double end = ef::lane::run_one(x[j].data() + p, x[j].data(), want[j].data(), steps, start[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(sum[j], end));
    }
}

template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    smoothing_lanes<ema::EmaDriver, W, V>(steps, ema::run);
    smoothing_lanes<wilders::WildersDriver, W, V>(steps, wilders::run);
    sum_lanes<W, V>(steps);
    weighted_lanes<W, V, false>(steps);
    weighted_lanes<W, V, true>(steps);
    deviation_lanes<W, V, false>(steps);
    deviation_lanes<W, V, true>(steps);
    return_window_lanes<W, V>(steps);
    atr_kernels<W, V>(steps);
    rsi_lanes<W, V>(steps);
    cmo_lanes<W, V>(steps);
    ef_lanes<W, V>(steps);
}

}  // namespace chains_test

using namespace chains_test;

TEST(lane_packs_move_values_and_round_per_lane) {
    packs<1>();
    packs<2>();
    packs<4>();
}

TEST(atr_lanes_over_long_runs_equal_the_lane_step) {
    // Past one chunk of the row, around the skewed lead of the lanes, and
    // long enough to take each series alone.
    atr_kernels<16, 2>(1500);
    for (std::size_t steps : {80, 81, 88, 89, 96}) {
        atr_kernels<16, 2>(steps);
        atr_kernels<4, 2>(steps);
        if constexpr (lp::native_width >= 4) atr_kernels<8, 4>(steps);
    }
    atr_kernels<16, 2>(atr_lanes::units_from);
    atr_kernels<2, 2>(atr_lanes::units_from + 3);
    atr_kernels<2, 2>(atr_lanes::units_from_without_tr + 1);
}

TEST(chain_kernels_equal_single_series_at_every_width) {
    // Around the block sizes: none, part of a block, whole blocks, a tail.
    lane_cases::every_width({0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 130},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}

namespace {

// A warm-up pass: lanes seeded with their first value and stepped by an
// exponential smoothing, no output; only the carries come out.
template <std::size_t W>
struct SeedKernel : kelvox::kernels::lane_packs::RunningValues<W, 1, 2> {
    static constexpr std::size_t ins = 1, outs = 0;
    const double* in[W];
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 1, 2>& c, const lp::Pack<V> (&x)[1]) const {
        c.value[0] = lp::fma(c.value[0], c.factor[1], c.factor[0] * x[0]);
    }
};

}  // namespace

TEST(warm_up_passes_step_lanes_without_outputs) {
    lane_cases::every_width({0, 1, 3, 17, 64}, [&]<std::size_t W, std::size_t V>(std::size_t steps) {
        SeedKernel<W> k;
        std::vector<std::vector<double>> series(W);
        std::vector<double> value(W), expected(W);
        for (std::size_t j = 0; j < W; ++j) {
            series[j] = lane_cases::lane_series(j, 0, steps);
            const double alpha = 2.0 / (double(lane_cases::lane_period(j)) + 1.0);
            k.in[j] = series[j].data() + 1;
            k.factor[0][j] = alpha;
            k.factor[1][j] = 1.0 - alpha;
            value[j] = expected[j] = series[j][0];
            k.value[0][j] = &value[j];
            for (std::size_t i = 0; i < steps; ++i)
                expected[j] = std::fma(expected[j], 1.0 - alpha, alpha * series[j][1 + i]);
        }
        lp::run_chains<W, V>(k, steps);
        CHECK(lane_cases::same(value, expected));
    });
}
