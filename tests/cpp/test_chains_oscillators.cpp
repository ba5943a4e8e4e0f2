// The chain kernels of the window and EMA oscillators (VWMA, the SMA
// envelope, DPO, VOSC, Elder-ray, TRIX) against their single-series steps,
// at every lane count and pack width, for step counts around the block size.
// Kept apart from test_chains.cpp: each kernel adds many instantiations.
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/dpo/dpo_lanes.hpp"
#include "indicators/elderray/elderray_lanes.hpp"
#include "indicators/smaenvelope/smaenvelope_lanes.hpp"
#include "indicators/trix/trix_lanes.hpp"
#include "indicators/vosc/vosc_lanes.hpp"
#include "indicators/vwma/vwma_lanes.hpp"
#include "kernels/chains.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;

namespace oscillator_chains_test {

using namespace lane_cases;
using Rows = std::vector<std::vector<double>>;

// Gives every lane its own period from lane_period(j), so one pack mixes window lengths. The
// kernel runs all W lanes together. Each lane is then replayed alone through vwma::advance from
// the saved seed, and both its outputs and its final running sums must agree.
template <std::size_t W, std::size_t V>
void vwma_lanes(std::size_t steps) {
    Rows c(W), v(W), out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    // sums is the state the kernel changes through bind. start keeps a copy of the seed so the
    // single-series replay begins from the same point.
    vwma::State sums[W], start[W];
    vwma::SumsKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        c[j] = lane_series(j, p, steps);
        v[j] = lane_series(j + 3, p, steps);
        // Lanes 1, 5, 9 and so on get all-zero volume. The zeroing comes before seeding, so the
        // seed, the kernel and the replay all see the zero volume sum.
        if (j % 4 == 1)
            for (double& x : v[j]) x = 0.0;  // a zero volume sum gives +0.0
        // The seed covers the first p values. The chained assignment puts the same state in both
        // arrays.
        start[j] = sums[j] = vwma::seed(c[j].data(), v[j].data(), p);
        k.slide_over(j, v[j].data(), p);
        // The leaving close starts at index 0 and the entering close p slots later, so the window
        // keeps exactly p closes as it slides.
        k.close_leave[j] = c[j].data();
        k.close_enter[j] = c[j].data() + p;
        k.out[j] = out[j].data();
        // Binding to sums[j] makes the kernel update the lane state in place. The final check
        // reads it from there.
        k.bind(j, &sums[j]);
    }
    // Runs W lanes in packs of width V for the given step count. A count of 0 leaves the outputs
    // empty and the states at their seeds.
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        // The reference takes the same period, the same saved start and its own output row, and
        // returns the state it ends in.
        const vwma::State end = vwma::advance(start[j], c[j].data(), v[j].data(), steps, lane_period(j), want[j].data());
        CHECK(same(out[j], want[j]));
        // The running sums must also end where the single-series path ends. Matching outputs alone
        // would not catch a drift left in the state.
        CHECK(alike(sums[j].sum, end.sum) && alike(sums[j].vol_sum, end.vol_sum));
    }
}

// Each lane owns three output rows: 3j lower, 3j+1 middle and 3j+2 upper, in that order both here
// and in the reference call.
template <std::size_t W, std::size_t V>
void envelope_lanes(std::size_t steps) {
    Rows x(W), got(3 * W, std::vector<double>(steps)), want(3 * W, std::vector<double>(steps));
    double sum[W], start[W];
    smaenvelope::EnvelopeKernel<W> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        // The starting sum is an arbitrary value per lane (lane 0 gets 0.7, lane 2 gets 20.7), not
        // a real window sum. Both paths start from it, so their agreement does not depend on it.
        start[j] = sum[j] = 10.0 * double(j) + 0.7;
        k.slide_over(j, x[j].data(), p);
        k.lower[j] = got[3 * j].data();
        k.middle[j] = got[3 * j + 1].data();
        k.upper[j] = got[3 * j + 2].data();
        k.value[j] = &sum[j];
        // factor and mean_factor are both 1/p. The reference takes only one 1/p, so only the equal
        // case is covered.
        k.factor[j] = k.mean_factor[j] = 1.0 / double(p);
        // The band factor grows with the lane: 1% for lane 0, 4% for lane 3.
        k.band_factor[j] = (1.0 + double(j)) / 100.0;
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const double end = smaenvelope::advance(x[j].data(), steps, p, start[j], 1.0 / double(p),
                                                (1.0 + double(j)) / 100.0, want[3 * j].data(),
                                                want[3 * j + 1].data(), want[3 * j + 2].data());
        for (std::size_t o = 0; o < 3; ++o) CHECK(same(got[3 * j + o], want[3 * j + o]));
        CHECK(alike(sum[j], end));
    }
}

// Sma switches the optional SMA output on. When it is false, nullptr goes to both the kernel and
// the reference.
template <std::size_t W, std::size_t V, bool Sma>
void dpo_lanes(std::size_t steps) {
    Rows x(W), dout(W, std::vector<double>(steps)), sout(W, std::vector<double>(steps));
    Rows dwant(W, std::vector<double>(steps)), swant(W, std::vector<double>(steps));
    double sum[W], start[W];
    dpo::DpoKernel<W, Sma> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        x[j] = lane_series(j, p, steps);
        // Another arbitrary start per lane, shared by both paths: -1.5 for lane 0, 1.5 for lane 1.
        start[j] = sum[j] = 3.0 * double(j) - 1.5;
        k.slide_over(j, x[j].data(), p);
        // The shifted read starts at p - shift_for(p), the same shift passed to dpo::advance
        // below, so both paths read the shifted value at the same offset.
        k.shifted[j] = x[j].data() + (p - dpo::shift_for(p));
        k.dpo_out[j] = dout[j].data();
        k.sma_out[j] = Sma ? sout[j].data() : nullptr;
        k.value[j] = &sum[j];
        k.factor[j] = k.multiplier[j] = 1.0 / double(p);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        const double end = dpo::advance(x[j].data(), steps, p, dpo::shift_for(p), start[j], 1.0 / double(p),
                                        dwant[j].data(), Sma ? swant[j].data() : nullptr);
        CHECK(same(dout[j], dwant[j]));
        // SMA rows are compared only when requested. Otherwise sout stays zero-filled and is not
        // checked.
        if (Sma) CHECK(same(sout[j], swant[j]));
        CHECK(alike(sum[j], end));
    }
}

// Only the all-off and all-on output selections are instantiated in every_kernel.
template <std::size_t W, std::size_t V, bool Short, bool Long>
void vosc_lanes(std::size_t steps) {
    Rows x(W), got(3 * W, std::vector<double>(steps)), want(3 * W, std::vector<double>(steps));
    vosc::State sums[W], start[W];
    vosc::SumsKernel<W, Short, Long> k;
    for (std::size_t j = 0; j < W; ++j) {
        // The long period is lane_period + 1, and s = 1 + j % p falls in 1..p, so the short window
        // never outgrows the long one. For example, with p = 4 and j = 5, s = 2.
        const std::uint64_t p = lane_period(j) + 1, s = 1 + j % p;
        x[j] = lane_series(j, p, steps);
        // Lanes 2, 6, 10 and so on get an all-zero series, which makes the long mean zero.
        if (j % 4 == 2)
            for (double& v : x[j]) v = 0.0;  // a zero long mean gives +0.0
        start[j] = sums[j] = vosc::State::init_state(s, p, x[j], nullptr);
        k.slide_over(j, x[j].data(), p);
        // The short window's leaving value sits p - s slots in, so it trails the long window's
        // entering value by s. With p = 4 and s = 2, it starts at index 2.
        k.short_leave[j] = x[j].data() + (p - s);
        // Row layout per lane: 3j for the oscillator, 3j+1 for the short SMA, 3j+2 for the long
        // SMA.
        k.vosc_out[j] = got[3 * j].data();
        k.short_sma[j] = Short ? got[3 * j + 1].data() : nullptr;
        k.long_sma[j] = Long ? got[3 * j + 2].data() : nullptr;
        k.short_multiplier[j] = 1.0 / double(s);
        k.long_multiplier[j] = 1.0 / double(p);
        k.bind(j, &sums[j]);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j) + 1, s = 1 + j % p;
        const vosc::State end = vosc::cycle(x[j].data(), steps, s, p, start[j], 1.0 / double(s), 1.0 / double(p),
                                            want[3 * j].data(), Short ? want[3 * j + 1].data() : nullptr,
                                            Long ? want[3 * j + 2].data() : nullptr);
        CHECK(same(got[3 * j], want[3 * j]));
        if (Short) CHECK(same(got[3 * j + 1], want[3 * j + 1]));
        if (Long) CHECK(same(got[3 * j + 2], want[3 * j + 2]));
        // Both running sums must match the state vosc::cycle returns.
        CHECK(alike(sums[j].short_sum, end.short_sum) && alike(sums[j].long_sum, end.long_sum));
    }
}

template <std::size_t W, std::size_t V, bool Ema>
void elderray_lanes(std::size_t steps) {
    Rows h(W), l(W), c(W), got(3 * W, std::vector<double>(steps)), want(3 * W, std::vector<double>(steps));
    double e[W], start[W];
    elderray::PowerKernel<W, Ema> k;
    for (std::size_t j = 0; j < W; ++j) {
        // These kernels take no window, so the series are built with period 0. The offsets j, j+1
        // and j+2 give close, high and low their own series.
        c[j] = lane_series(j, 0, steps);
        h[j] = lane_series(j + 1, 0, steps);
        l[j] = lane_series(j + 2, 0, steps);
        // The pair goes in the same order in both paths: m[0] as alpha, m[1] as the stage-0
        // factor.
        const auto m = ema::multipliers_for(lane_period(j));
        // The EMA starts half a unit below the first close, a value shared by the kernel and the
        // reference.
        start[j] = e[j] = c[j][0] - 0.5;
        k.high[j] = h[j].data();
        k.low[j] = l[j].data();
        k.close[j] = c[j].data();
        k.bull[j] = got[3 * j].data();
        k.bear[j] = got[3 * j + 1].data();
        k.ema_out[j] = Ema ? got[3 * j + 2].data() : nullptr;
        k.alpha[j] = m[0];
        k.factor[0][j] = m[1];
        k.value[0][j] = &e[j];
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const auto m = ema::multipliers_for(lane_period(j));
        const double end = elderray::advance(h[j].data(), l[j].data(), c[j].data(), steps, start[j], m[0], m[1],
                                             want[3 * j].data(), want[3 * j + 1].data(),
                                             Ema ? want[3 * j + 2].data() : nullptr);
        // Bull and bear power are always checked. The EMA row is checked only when Ema is set.
        CHECK(same(got[3 * j], want[3 * j]) && same(got[3 * j + 1], want[3 * j + 1]));
        if (Ema) CHECK(same(got[3 * j + 2], want[3 * j + 2]));
        CHECK(alike(e[j], end));
    }
}

// Four rows per lane: 4j TRIX, 4j+1 TEMA, 4j+2 DEMA, 4j+3 EMA. Each optional row is nullptr when
// its flag is off.
template <std::size_t W, std::size_t V, bool Tema, bool Dema, bool Ema>
void trix_lanes(std::size_t steps) {
    Rows x(W), got(4 * W, std::vector<double>(steps)), want(4 * W, std::vector<double>(steps));
    tema::State st[W], start[W];
    trix::ChainKernel<W, Tema, Dema, Ema> k;
    for (std::size_t j = 0; j < W; ++j) {
        x[j] = lane_series(j, 0, steps);
        const auto m = ema::multipliers_for(lane_period(j));
        // The state is laid out as {{ema1, ema2}, ema3}. Here ema1 starts one above the first
        // value, ema2 one below, and ema3 at it.
        start[j] = st[j] = tema::State{{x[j][0] + 1.0, x[j][0] - 1.0}, x[j][0]};
        k.in[j] = x[j].data();
        k.trix_out[j] = got[4 * j].data();
        k.tema_out[j] = Tema ? got[4 * j + 1].data() : nullptr;
        k.dema_out[j] = Dema ? got[4 * j + 2].data() : nullptr;
        k.ema_out[j] = Ema ? got[4 * j + 3].data() : nullptr;
        k.factor[0][j] = m[0];
        k.factor[1][j] = m[1];
        k.bind(j, &st[j]);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const auto m = ema::multipliers_for(lane_period(j));
        trix::cycle_trix(x[j].data(), steps, start[j], want[4 * j].data(), Tema ? want[4 * j + 1].data() : nullptr,
                         Dema ? want[4 * j + 2].data() : nullptr, Ema ? want[4 * j + 3].data() : nullptr, m[0], m[1]);
        CHECK(same(got[4 * j], want[4 * j]));
        if (Tema) CHECK(same(got[4 * j + 1], want[4 * j + 1]));
        if (Dema) CHECK(same(got[4 * j + 2], want[4 * j + 2]));
        if (Ema) CHECK(same(got[4 * j + 3], want[4 * j + 3]));
        // The kernel's bound state is compared with start[j] after cycle_trix has been called with
        // start[j].
        CHECK(alike(st[j].dema_state.ema1, start[j].dema_state.ema1) &&
              alike(st[j].dema_state.ema2, start[j].dema_state.ema2) && alike(st[j].ema3, start[j].ema3));
    }
}

// Runs every oscillator kernel for one lane count and pack width. DPO and Elder-ray are tried with
// their flag both ways, VOSC and TRIX only all-off and all-on.
template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    vwma_lanes<W, V>(steps);
    envelope_lanes<W, V>(steps);
    dpo_lanes<W, V, false>(steps);
    dpo_lanes<W, V, true>(steps);
    vosc_lanes<W, V, false, false>(steps);
    vosc_lanes<W, V, true, true>(steps);
    elderray_lanes<W, V, false>(steps);
    elderray_lanes<W, V, true>(steps);
    trix_lanes<W, V, false, false, false>(steps);
    trix_lanes<W, V, true, true, true>(steps);
}

}  // namespace oscillator_chains_test

using namespace oscillator_chains_test;

TEST(oscillator_chain_kernels_equal_single_series_at_every_width) {
    // every_width calls the templated lambda once for each lane count and pack width it covers,
    // with each step count. The counts run from 0 up to 130 and straddle 8, 16 and 32.
    lane_cases::every_width({0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 130},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}
