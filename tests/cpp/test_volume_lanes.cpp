// The chain kernels of the volume lines (AD, ADOSC, OBV, WAD, the volume
// indices, VWAP) at every lane count (1 to 16), every pack width (1, 2, and
// 4 where the target has AVX) and step counts around the block sizes, each
// lane against its own series run alone: by the lanes' rule for AD and ADOSC
// (the product rounded before the add), by the single-series computation for
// the others.
#include <cmath>
#include <cstddef>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/ad/ad_lanes.hpp"
#include "indicators/adosc/adosc_lanes.hpp"
#include "indicators/nvi/nvi_lanes.hpp"
#include "indicators/obv/obv_lanes.hpp"
#include "indicators/pvi/pvi_lanes.hpp"
#include "indicators/vwap/vwap_lanes.hpp"
#include "indicators/wad/wad_lanes.hpp"
#include "kernels/ad_line.hpp"
#include "kernels/chains.hpp"

namespace volume_lanes_test {

using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;
namespace al = kelvox::kernels::ad_line;
using lane_cases::alike;
using lane_cases::lane_series;
using lane_cases::same;

// Lane k's bars, `steps + 1` of each (the first serves as the previous bar
// where a kernel reads one): highs and lows around a series with a NaN or an
// infinity in some lanes, flat bars, equal closes, volumes with zeros.
struct Bars {
    // All four vectors are resized to the same length n from lane_series, so a kernel that indexes
    // one of them by step can index the others at that step too.
    std::vector<double> high, low, close, volume;
};

// The mid series for lane k sets the bar count; each bar is then built from mid[i] and the indices
// i and k, so a given (k, steps) always gives the same bars, and neighbouring lanes differ in
// spread, close and volume.
inline Bars lane_bars(std::size_t k, std::size_t steps) {
    Bars b;
    const std::vector<double> mid = lane_series(k, 0, steps);
    const std::size_t n = mid.size();
    b.high.resize(n);
    b.low.resize(n);
    b.close.resize(n);
    b.volume.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // One bar in every six is flat (spread 0). The rest have spreads from 0.5 to 1.5 in steps
        // of 0.25; for example, i = 0 and k = 1 gives 0.5 + 0.25 * 1 = 0.75.
        const double spread = i % 6 == 2 ? 0.0 : 0.5 + 0.25 * double((i + k) % 5);
        b.high[i] = mid[i] + spread;
        b.low[i] = mid[i] - spread;
        // Only i = 3, 7, 11, … repeat the previous close, so i - 1 is never below 2 here, and
        // these bars give the equal-close cases.
        b.close[i] = i % 4 == 3 ? b.close[i - 1] : mid[i] + 0.3 * spread * std::sin(double(i + 3 * k));
        // The volume is zero when (i + k) % 9 == 4, so lane 0 has zero volume at i = 4 and lane 1
        // at i = 3. Other volumes fall in 100 to 149; for example, i = 1 and k = 1 gives 100 + 20
        // % 50 = 120.
        b.volume[i] = (i + k) % 9 == 4 ? 0.0 : 100.0 + double((i * 7 + k * 13) % 50);
    }
    return b;
}

// W is the lane count and V the pack width passed to run_chains. Each lane gets its own bars, and
// the kernels are checked against that lane recomputed by itself.
template <std::size_t W, std::size_t V>
void ad_and_adosc(std::size_t steps) {
    std::vector<Bars> bars(W);
    for (std::size_t j = 0; j < W; ++j) bars[j] = lane_bars(j, steps);

    // AD: each lane's total by the lanes' rule alone.
    ad::AdKernel<W> k;
    // want copies out only to get the same W × steps shape; the reference fills it later.
    std::vector<std::vector<double>> out(W, std::vector<double>(steps)), want = out;
    // The kernel reads and updates each lane's running total through k.value[j]. Each lane starts
    // from 10 * j, so a lane that picked up another's total would be caught.
    double total[W];
    for (std::size_t j = 0; j < W; ++j) {
        k.high[j] = bars[j].high.data();
        k.low[j] = bars[j].low.data();
        k.close[j] = bars[j].close.data();
        k.volume[j] = bars[j].volume.data();
        k.out[j] = out[j].data();
        total[j] = 10.0 * double(j);
        k.value[j] = &total[j];
        k.factor[j] = 0.0;
    }
    // After this call, out holds every step's AD value and total[j] holds the lane's final total.
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        double* w = want[j].data();
        // The reference walks one lane from the same start of 10 * j. Its callback stores each
        // step's value in want[j], and it returns the final total that total[j] must match.
        const double end = al::lane_bars(10.0 * double(j), bars[j].high.data(), bars[j].low.data(),
                                         bars[j].close.data(), bars[j].volume.data(), steps,
                                         [w](std::size_t i, double v) { w[i] = v; });
        CHECK(same(out[j], want[j]));
        CHECK(alike(total[j], end));
    }

    // ADOSC over separate series and over lane 0's series, every output.
    for (const bool shared : {false, true}) {
        // Four outputs for each lane. By the checks below, they are the short EMA minus the long
        // EMA, the short EMA, the long EMA and the AD total, in that order.
        std::vector<std::vector<std::vector<double>>> o(4, std::vector<std::vector<double>>(W, std::vector<double>(steps)));
        std::vector<adosc::State> st(W);
        // The lambda is generic because the shared and separate kernels are different template
        // types. Calling fill also resets st, so each pass starts from the same states.
        auto fill = [&](auto& kk) {
            for (std::size_t j = 0; j < W; ++j) {
                const Bars& b = bars[shared ? 0 : j];
                if (j < kk.M) {
                    kk.high[j] = b.high.data();
                    kk.low[j] = b.low.data();
                    kk.close[j] = b.close.data();
                    kk.volume[j] = b.volume.data();
                }
                for (std::size_t q = 0; q < kk.outs; ++q) kk.out[q][j] = o[q][j].data();
                // Each lane starts with AD at 5 * j, the short EMA at 3 and the long EMA at -2.
                // The reference loop below repeats these starts.
                st[j] = adosc::State{5.0 * double(j), 3.0, -2.0};
                kk.value[0][j] = &st[j].ad;
                kk.value[1][j] = &st[j].short_ema;
                kk.value[2][j] = &st[j].long_ema;
                // The multiplier arguments differ by lane: lane 0 gets (1, 4) and lane 4 gets (2,
                // 8).
                const adosc::Multipliers m = adosc::multipliers_for(1 + j % 3, 4 + j);
                kk.factor[0][j] = m[0][0];
                kk.factor[1][j] = m[0][1];
                kk.factor[2][j] = m[1][0];
                kk.factor[3][j] = m[1][1];
            }
        };
        // Whether the series is shared is a template argument, so each case needs its own
        // instantiation. In the shared case every lane reads lane 0's bars but keeps its own state
        // and multipliers.
        if (shared) {
            adosc::AdoscKernel<W, true, true> kk;
            fill(kk);
            lp::run_chains<W, V>(kk, steps);
        } else {
            adosc::AdoscKernel<W, false, true> kk;
            fill(kk);
            lp::run_chains<W, V>(kk, steps);
        }
        for (std::size_t j = 0; j < W; ++j) {
            const Bars& b = bars[shared ? 0 : j];
            const adosc::Multipliers m = adosc::multipliers_for(1 + j % 3, 4 + j);
            double ad = 5.0 * double(j), s = 3.0, g = -2.0;
            for (std::size_t i = 0; i < steps; ++i) {
                // lane_increment is the lanes' rule for one bar's AD step. The reference
                // accumulates it exactly as the kernel should, rather than using the single-series
                // AD.
                ad = ad + al::lane_increment(b.high[i], b.low[i], b.close[i], b.volume[i]);
                // smooth updates s and g in place from the new AD value, so every step's outputs
                // can be checked directly against s, g and ad.
                adosc::smooth(s, g, ad, m[0][0], m[0][1], m[1][0], m[1][1]);
                CHECK(alike(o[0][j][i], s - g) && alike(o[1][j][i], s) && alike(o[2][j][i], g) &&
                      alike(o[3][j][i], ad));
            }
            // The kernel must have written the final AD and both EMAs back through the value
            // pointers.
            CHECK(alike(st[j].ad, ad) && alike(st[j].short_ema, s) && alike(st[j].long_ema, g));
        }
    }
}

// A kernel whose lanes read the bar before each step (lookback 1) against
// the single-series continuation from bar 0.
template <std::size_t W, std::size_t V>
void running_lines(std::size_t steps) {
    std::vector<Bars> bars(W);
    for (std::size_t j = 0; j < W; ++j) bars[j] = lane_bars(j, steps);
    std::vector<std::vector<double>> out(W, std::vector<double>(steps));
    // The view skips bar 0, which is given to the single-series state as the previous bar. The
    // remaining steps bars then line up with the kernel's steps.
    auto tail = [&](const std::vector<double>& x) { return kelvox::common::Slice(x.data() + 1, steps); };

    namespace vi = kelvox::kernels::volume_index;
    lp::BarTotalKernel<obv::Bars, W> ko;
    lp::BarTotalKernel<wad::Bars, W> kw;
    lp::BarTotalKernel<vi::Bars<nvi::Tag>, W> kn;
    lp::BarTotalKernel<vi::Bars<pvi::Tag>, W> kp;
    std::vector<double> vo(W), vw(W), vn(W), vp(W);
    for (std::size_t j = 0; j < W; ++j) {
        // OBV and both volume indices take close then volume. WAD takes high, low and close, so
        // its close goes into in[2].
        ko.in[0][j] = kn.in[0][j] = kp.in[0][j] = kw.in[2][j] = bars[j].close.data();
        ko.in[1][j] = kn.in[1][j] = kp.in[1][j] = bars[j].volume.data();
        kw.in[0][j] = bars[j].high.data();
        kw.in[1][j] = bars[j].low.data();
        // OBV and WAD start lanes at 2 * j, and the indices start every lane at 1000. The
        // single-series states below use the same starts.
        vo[j] = vw[j] = 2.0 * double(j);
        vn[j] = vp[j] = 1000.0;
        ko.value[j] = &vo[j];
        kw.value[j] = &vw[j];
        kn.value[j] = &vn[j];
        kp.value[j] = &vp[j];
        ko.factor[j] = kw.factor[j] = kn.factor[j] = kp.factor[j] = 0.0;
    }
    // out is shared by all four kernels; each run overwrites it before its own check. ends is the
    // vector the kernel wrote its totals into.
    auto check_lines = [&](auto& k, const std::vector<double>& ends, auto single) {
        for (std::size_t j = 0; j < W; ++j) k.out[j] = out[j].data();
        lp::run_chains<W, V>(k, steps);
        for (std::size_t j = 0; j < W; ++j) {
            // With zero steps the kernel still runs, but no single-series call is made and nothing
            // is compared.
            if (steps == 0) continue;
            auto [want, end] = single(j);
            CHECK(same(out[j], want));
            CHECK(alike(ends[j], end));
        }
    };
    check_lines(ko, vo, [&](std::size_t j) {
        // The state is seeded with bar 0's close as the previous close, so its first step compares
        // bar 1 with bar 0, just as the kernel's lookback does.
        obv::IndicatorState s{2.0 * double(j), bars[j].close[0]};
        auto r = s.batch_indicator({tail(bars[j].close), tail(bars[j].volume)});
        return std::pair{std::vector<double>(r.value()[0].begin(), r.value()[0].end()), s.obv};
    });
    check_lines(kw, vw, [&](std::size_t j) {
        // This initializer gives the previous close before the starting total, the reverse of the
        // OBV order above.
        wad::IndicatorState s{bars[j].close[0], 2.0 * double(j)};
        auto r = s.batch_indicator({tail(bars[j].high), tail(bars[j].low), tail(bars[j].close)});
        return std::pair{std::vector<double>(r.value()[0].begin(), r.value()[0].end()), s.wad};
    });
    check_lines(kn, vn, [&](std::size_t j) {
        // Both volume indices need bar 0's close and volume as the previous bar, as well as the
        // starting index of 1000.
        nvi::IndicatorState s{1000.0, bars[j].close[0], bars[j].volume[0]};
        auto r = s.batch_indicator({tail(bars[j].close), tail(bars[j].volume)});
        return std::pair{std::vector<double>(r.value()[0].begin(), r.value()[0].end()), s.index};
    });
    check_lines(kp, vp, [&](std::size_t j) {
        pvi::IndicatorState s{1000.0, bars[j].close[0], bars[j].volume[0]};
        auto r = s.batch_indicator({tail(bars[j].close), tail(bars[j].volume)});
        return std::pair{std::vector<double>(r.value()[0].begin(), r.value()[0].end()), s.index};
    });
}

template <std::size_t W, std::size_t V>
void vwap_lanes(std::size_t steps) {
    std::vector<Bars> bars(W);
    for (std::size_t j = 0; j < W; ++j) bars[j] = lane_bars(j, steps);
    std::vector<std::vector<double>> out(W, std::vector<double>(steps)), tp = out, want = out, want_tp = out;
    std::vector<vwap::IndicatorState> st(W);
    vwap::VwapKernel<W, true> k;
    for (std::size_t j = 0; j < W; ++j) {
        k.high[j] = bars[j].high.data();
        k.low[j] = bars[j].low.data();
        k.close[j] = bars[j].close.data();
        k.volume[j] = bars[j].volume.data();
        k.out[j] = out[j].data();
        k.tp[j] = tp[j].data();
        // The second field is 0.0 in lanes 0, 3, 6, … and 7.0 elsewhere. The reference run at the
        // bottom starts from the same initializer.
        st[j] = vwap::IndicatorState{double(j), j % 3 == 0 ? 0.0 : 7.0};
        k.value[0][j] = &st[j].vol_sum;
        k.value[1][j] = &st[j].pv_sum;
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        // vwap::run fills the reference outputs and typical prices for one lane and returns its
        // end state. The two sums in that state are compared with what the kernel left in st[j].
        const vwap::IndicatorState end =
            vwap::run(bars[j].high.data(), bars[j].low.data(), bars[j].close.data(), bars[j].volume.data(), steps,
                      vwap::IndicatorState{double(j), j % 3 == 0 ? 0.0 : 7.0}, want[j].data(), want_tp[j].data());
        CHECK(same(out[j], want[j]) && same(tp[j], want_tp[j]));
        CHECK(alike(st[j].pv_sum, end.pv_sum) && alike(st[j].vol_sum, end.vol_sum));
    }
}

template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    ad_and_adosc<W, V>(steps);
    running_lines<W, V>(steps);
    // VWAP is exercised only at lane counts 1, 4 and 16; the other kernels run at every count.
    if constexpr (W == 1 || W == 4 || W == 16) vwap_lanes<W, V>(steps);
}

}  // namespace volume_lanes_test

using namespace volume_lanes_test;

TEST(volume_line_kernels_equal_their_series_alone_at_every_width) {
    // Around the block sizes and the skewed lead of the line passes.
    lane_cases::every_width({0, 1, 2, 3, 4, 5, 7, 8, 9, 17, 33, 130, 400},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}
