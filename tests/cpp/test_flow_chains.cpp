// The chain kernels of MFI, Chaikin money flow and the vortex indicator,
// which take the values leaving a window again from that bar's prices: lane
// for lane the single-series steps at every lane count (1 to 16), every pack
// width and step counts around the block size, with non-finite values in
// some lanes.
#include <cmath>
#include <cstdint>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/chaikinmf/chaikinmf.hpp"
#include "indicators/chaikinmf/chaikinmf_lanes.hpp"
#include "indicators/mfi/mfi.hpp"
#include "indicators/mfi/mfi_lanes.hpp"
#include "indicators/vortex/vortex.hpp"
#include "indicators/vortex/vortex_lanes.hpp"
#include "kernels/chains.hpp"
#include "kernels/packs.hpp"

namespace flow_chains_test {

using namespace kelvox::indicators;
using namespace lane_cases;
namespace lp = kelvox::kernels::lane_packs;

// Bars of lane k: high above close above low, a volume of its own, and the
// lane series' non-finite values.
struct Bars {
    // All four series have the same length, and index i in each holds bar i.
    std::vector<double> high, low, close, volume;
};
// Close is lane_series(k, 0, n). The spread 0.5 + |sin(0.9(i + k))| stays within [0.5, 1.5]. A
// non-finite close makes that bar's high and low non-finite too.
inline Bars lane_bars(std::size_t k, std::size_t n) {
    Bars b;
    const std::vector<double> x = lane_series(k, 0, n);
    for (std::size_t i = 0; i < n; ++i) {
        // Example: i = 0, k = 0 gives sin 0 = 0, so the spread is 0.5 and the high is close + 0.5.
        const double spread = 0.5 + std::fabs(std::sin(0.9 * double(i + k)));
        b.close.push_back(x[i]);
        b.high.push_back(x[i] + spread * (i % 3 == 0 ? 1.0 : 0.4));
        // When i % 4 == 1 the factor is 0, so the low equals the close and the bar has no lower
        // wick.
        b.low.push_back(x[i] - spread * (i % 4 == 1 ? 0.0 : 0.7));
        // Every ninth bar (i % 9 == 4) has zero volume. Other bars get 100 + (7i + k) % 13; for
        // example i = 0, k = 2 gives 102.
        b.volume.push_back(i % 9 == 4 ? 0.0 : 100.0 + double((i * 7 + k) % 13));
    }
    return b;
}

// Each lane's reference state is built from the first p bars and then advanced over bars p .. p +
// steps. The kernel is handed the series from bar 0, so it can rebuild the flow of the bar leaving
// the window from that bar's prices.
template <std::size_t W, std::size_t V>
void cmf_lanes(std::size_t steps, std::uint64_t p) {
    std::vector<Bars> bars(W);
    std::vector<std::vector<double>> out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    // These running sums are read and updated through k.value pointers, so they must outlive
    // run_chains.
    chaikinmf::ChaikinMfAssets::Lane sums[W];
    chaikinmf::FlowKernel<W> k;
    k.period = p;
    for (std::size_t j = 0; j < W; ++j) {
        bars[j] = lane_bars(j, p + steps);
        const Bars& b = bars[j];
        const kelvox::common::Inputs<4> in{b.high, b.low, b.close, b.volume};
        chaikinmf::IndicatorState st = chaikinmf::IndicatorState::init_state(in, p);
        // The sums are copied before advance moves st on, so the kernel starts from the same sums
        // as the reference run.
        sums[j] = {st.sums[0], st.sums[1]};
        chaikinmf::advance(st, b.high.data() + p, b.low.data() + p, b.close.data() + p, b.volume.data() + p, steps,
                           want[j].data());
        k.high[j] = b.high.data();
        k.low[j] = b.low.data();
        k.close[j] = b.close.data();
        k.volume[j] = b.volume.data();
        k.out[j] = out[j].data();
        k.value[0][j] = &sums[j].mf;
        k.value[1][j] = &sums[j].volume;
    }
    // W lanes are run in packs of V.
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) CHECK(same(out[j], want[j]));
}

// One extra bar is needed: the state is stepped once at bar p before its sums are taken. Kernel
// and reference then both start at bar p + 1. With WithTp the typical-price output is compared
// too.
template <std::size_t W, std::size_t V, bool WithTp>
void mfi_lanes(std::size_t steps, std::uint64_t p) {
    std::vector<Bars> bars(W);
    std::vector<std::vector<double>> out(W, std::vector<double>(steps)), want(W, std::vector<double>(steps));
    std::vector<std::vector<double>> tp(W, std::vector<double>(steps)), tp_want(W, std::vector<double>(steps));
    mfi::MfiAssets::Lane sums[W];
    mfi::FlowKernel<W, WithTp> k;
    k.period = p;
    for (std::size_t j = 0; j < W; ++j) {
        bars[j] = lane_bars(j, p + 1 + steps);
        const Bars& b = bars[j];
        const kelvox::common::Inputs<4> in{b.high, b.low, b.close, b.volume};
        mfi::IndicatorState st = mfi::IndicatorState::init_state(in, p, {});
        double first = 0.0;
        mfi::advance(st, b.high.data() + p, b.low.data() + p, b.close.data() + p, b.volume.data() + p, 1, &first,
                     nullptr);
        sums[j] = {st.pos_sum, st.neg_sum};
        mfi::advance(st, b.high.data() + p + 1, b.low.data() + p + 1, b.close.data() + p + 1, b.volume.data() + p + 1,
                     steps, want[j].data(), tp_want[j].data());
        k.high[j] = b.high.data();
        k.low[j] = b.low.data();
        k.close[j] = b.close.data();
        k.volume[j] = b.volume.data();
        k.out[j] = out[j].data();
        // When WithTp is false no typical-price buffer is given, and only out is compared.
        k.tp_out[j] = WithTp ? tp[j].data() : nullptr;
        k.value[0][j] = &sums[j].pos;
        k.value[1][j] = &sums[j].neg;
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        CHECK(same(out[j], want[j]));
        if constexpr (WithTp) CHECK(same(tp[j], tp_want[j]));
    }
}

// The multi-asset rule: the extremes true range on the steady bars; the
// kernel starts after the first p steady bars (its leaving bars are then
// steady bars too).
template <std::size_t W, std::size_t V, bool WithTr>
void vortex_lanes(std::size_t steps, std::uint64_t p) {
    // For p = 3 this uses 10 + steps bars. A warm-up of p steps starts at bar 4, and the reference
    // starts at bar 7.
    std::vector<Bars> bars(W);
    std::vector<std::vector<double>> up(W, std::vector<double>(steps)), down(W, std::vector<double>(steps));
    std::vector<std::vector<double>> tr(W, std::vector<double>(steps));
    std::vector<std::vector<double>> up_want(W, std::vector<double>(steps)), down_want(W, std::vector<double>(steps));
    std::vector<std::vector<double>> tr_want(W, std::vector<double>(steps));
    vortex::VortexAssets::Lane sums[W];
    vortex::MovementKernel<W, WithTr> k;
    k.period = p;
    for (std::size_t j = 0; j < W; ++j) {
        bars[j] = lane_bars(j, 2 * p + 1 + steps);
        const Bars& b = bars[j];
        const kelvox::common::Inputs<3> in{b.high, b.low, b.close};
        vortex::IndicatorState st = vortex::IndicatorState::init_state(in, p, {});
        std::vector<double> u(p), d(p);
        // This warm-up writes to scratch u and d and asks for no true range. It only brings the
        // sums to bar 2p + 1.
        vortex::advance(st, b.high.data() + p + 1, b.low.data() + p + 1, b.close.data() + p + 1, p, u.data(), d.data(),
                        nullptr, vortex::Range::Extremes);
        sums[j] = {{st.tr_sum, st.vm_sums[0], st.vm_sums[1]}};
        const std::size_t from = 2 * p + 1;
        vortex::advance(st, b.high.data() + from, b.low.data() + from, b.close.data() + from, steps, up_want[j].data(),
                        down_want[j].data(), tr_want[j].data(), vortex::Range::Extremes);
        // The kernel's bar 0 is bar p, so it starts p bars later, at the same bar 2p + 1 as the
        // reference.
        k.high[j] = b.high.data() + p;
        k.low[j] = b.low.data() + p;
        k.close[j] = b.close.data() + p;
        k.up[j] = up[j].data();
        k.down[j] = down[j].data();
        k.tr_out[j] = WithTr ? tr[j].data() : nullptr;
        // The three sums are, in order, the true-range sum and the two movement sums, matching the
        // fields copied into sums[j] above.
        for (std::size_t v = 0; v < 3; ++v) k.value[v][j] = &sums[j].sums[v];
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        CHECK(same(up[j], up_want[j]));
        CHECK(same(down[j], down_want[j]));
        if constexpr (WithTr) CHECK(same(tr[j], tr_want[j]));
    }
}

// Periods 1, 3 and 14 are tried, each with all five kernel variants, for one lane count, pack
// width and step count.
template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    for (std::uint64_t p : {1u, 3u, 14u}) {
        cmf_lanes<W, V>(steps, p);
        mfi_lanes<W, V, false>(steps, p);
        mfi_lanes<W, V, true>(steps, p);
        vortex_lanes<W, V, false>(steps, p);
        vortex_lanes<W, V, true>(steps, p);
    }
}

}  // namespace flow_chains_test

using namespace flow_chains_test;

// The step counts include 0 (no output) and values around the block size up to 130. every_width
// passes W and V as template arguments of the generic lambda.
TEST(money_flow_and_vortex_chain_kernels_equal_single_series_at_every_width) {
    lane_cases::every_width({0, 1, 3, 4, 5, 8, 9, 17, 130},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}
