// The cycle filters' lane kernels: every lane gives the single-series
// values and running state of its own series and multipliers, at every
// lane count, every pack width and step counts around the block size, over
// separate series and over one shared series; and the Hilbert transform's
// ring keeps its values by age through a continuation.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/highpass/highpass_lanes.hpp"
#include "indicators/hilberttransform/hilberttransform_lanes.hpp"
#include "indicators/roofingfilter/roofingfilter_lanes.hpp"
#include "indicators/supersmoother/supersmoother_lanes.hpp"
#include "kernels/chains.hpp"

using namespace kelvox;
using namespace kelvox::indicators;
namespace lp = kelvox::kernels::lane_packs;

namespace cycle_filters_test {

using namespace lane_cases;
using Rows = std::vector<std::vector<double>>;

// Lane j's series: its own, or lane 0's where the lanes share one.
template <bool Shared>
Rows series(std::size_t lanes, std::size_t history, std::size_t steps) {
    // Each row comes from lane_series with the lane's own index, or with index 0 when Shared, so
    // shared lanes read equal copies of one series.
    Rows x(lanes);
    for (std::size_t j = 0; j < lanes; ++j) x[j] = lane_series(Shared ? 0 : j, history, steps);
    return x;
}

// Each lane j gets multipliers for lane_period(j) and a state warmed up on bar 0. The kernel's
// input starts at bar 0, one bar before the single-series reference, which continues a copy of
// that state from bar 1. Every lane's output row and final y1 must then agree with the reference.
template <std::size_t W, std::size_t V, bool Shared>
void highpass_lanes(std::size_t steps) {
    const Rows x = series<Shared>(W, 1, steps);
    Rows out(W, std::vector<double>(steps)), want = out;
    // st is bound into the kernel and carries the lane's running state. start is a copy taken
    // before the run, and the reference run continues from it.
    highpass::State st[W], start[W];
    highpass::Multipliers m[W];
    kernels::iir::Kernel<highpass::Filter, W, Shared> k;
    for (std::size_t j = 0; j < W; ++j) {
        m[j] = highpass::multipliers_for(lane_period(j));
        start[j] = st[j] = kernels::iir::warm_up<highpass::Filter>(x[j], 1, m[j]);
        k.set_lane(j, st[j], x[j].data(), out[j].data(), m[j]);
    }
    // Runs all W lanes for steps bars, V lanes per pack.
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        kernels::iir::run<highpass::Filter>(x[j].data() + 1, want[j].data(), steps, start[j], m[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(st[j].y1, start[j].y1));
    }
}

template <std::size_t W, std::size_t V, bool Shared>
void supersmoother_lanes(std::size_t steps) {
    // The supersmoother warms up on the first three bars. Its kernel input starts at bar 2, again
    // one bar before the reference run at bar 3.
    const Rows x = series<Shared>(W, 3, steps);
    Rows out(W, std::vector<double>(steps)), want = out;
    supersmoother::State st[W], start[W];
    supersmoother::Multipliers m[W];
    kernels::iir::Kernel<supersmoother::Filter, W, Shared> k;
    for (std::size_t j = 0; j < W; ++j) {
        m[j] = supersmoother::multipliers_for(lane_period(j));
        start[j] = st[j] =
            kernels::iir::warm_up<supersmoother::Filter>(std::span<const double>(x[j].data(), 3), 3, m[j]);
        k.set_lane(j, st[j], x[j].data() + 2, out[j].data(), m[j]);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        kernels::iir::run<supersmoother::Filter>(x[j].data() + 3, want[j].data(), steps, start[j], m[j]);
        CHECK(same(out[j], want[j]));
        CHECK(alike(st[j].y1, start[j].y1) && alike(st[j].y2, start[j].y2));
    }
}

// The state has a highpass part and a supersmoother part. Hp chooses whether the kernel also
// writes the highpass row, and that row is compared only then. The roofing row and all three state
// values are compared in every case.
template <std::size_t W, std::size_t V, bool Shared, bool Hp>
void roofing_lanes(std::size_t steps) {
    Rows x(W), roof(W, std::vector<double>(steps)), hp = roof, want_roof = roof, want_hp = roof;
    roofingfilter::State st[W], start[W];
    roofingfilter::Multipliers m[W];
    std::uint64_t warm[W];
    roofingfilter::RoofingKernel<W, Shared, Hp> k;
    for (std::size_t j = 0; j < W; ++j) {
        // Warm-up covers max(ss, h) bars. The kernel's input starts at bar warm - 1 and the
        // reference starts at bar warm.
        const std::uint64_t ss = lane_period(j), h = lane_period(j + 3);
        warm[j] = std::max(ss, h);
        x[j] = lane_series(Shared ? 0 : j, 13, steps);
        m[j] = roofingfilter::multipliers_for(ss, h);
        start[j] = st[j] = roofingfilter::State::init_state(x[j], ss, h, m[j], {});
        k.set_stages(j, x[j].data() + warm[j] - 1, m[j]);
        k.roofing[j] = roof[j].data();
        k.highpass[j] = hp[j].data();
        // The kernel reaches the running state through these three pointers into st, so after the
        // run st holds the highpass y1 and the supersmoother y1 and y2 that the checks below
        // compare.
        k.value[0][j] = &st[j].hp_state.y1;
        k.value[1][j] = &st[j].ss_state.y1;
        k.value[2][j] = &st[j].ss_state.y2;
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        // advance continues start from the first bar after the warm-up and writes the reference
        // roofing and highpass rows.
        start[j].advance(x[j].data() + warm[j], steps, m[j], want_roof[j].data(), want_hp[j].data());
        CHECK(same(roof[j], want_roof[j]));
        if (Hp) CHECK(same(hp[j], want_hp[j]));
        CHECK(alike(st[j].hp_state.y1, start[j].hp_state.y1));
        CHECK(alike(st[j].ss_state.y1, start[j].ss_state.y1) && alike(st[j].ss_state.y2, start[j].ss_state.y2));
    }
}

// The first two output slots are always filled. Slot 2 is the roofing row only when Roof, and the
// highpass row takes the last slot, K::outs - 1, when Hp, so that slot's index moves with Roof.
// The reference cycle always fills all four rows, and only the enabled ones are compared.
template <std::size_t W, std::size_t V, bool Shared, bool Roof, bool Hp>
void hilbert_lanes(std::size_t steps) {
    using K = hilberttransform::HilbertKernel<W, Shared, Roof, Hp>;
    Rows x(W), outs[4];
    for (auto& o : outs) o.assign(W, std::vector<double>(steps));
    Rows wants[4] = {outs[0], outs[1], outs[2], outs[3]};
    hilberttransform::Lane lane[W];
    hilberttransform::State start[W];
    roofingfilter::Multipliers m[W];
    std::uint64_t from[W];
    K k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t ss = lane_period(j), h = lane_period(j + 5);
        // The warm-up spans the longer period plus taps bars, and both kernel and reference are
        // seeded by init_state over exactly those bars.
        from[j] = std::max(ss, h) + hilberttransform::taps;
        x[j] = lane_series(Shared ? 0 : j, 20, steps);
        m[j] = roofingfilter::multipliers_for(ss, h);
        start[j] = hilberttransform::State::init_state(std::span<const double>(x[j].data(), from[j]), ss, h, m[j], {},
                                                       {});
        // The kernel's lane keeps the highpass y1 and the ring as a plain array by age, read
        // through by_age rather than as the state's circular buffer. Value slot 0 points at hp,
        // and slots 1 to taps point at the ages.
        lane[j].hp = start[j].rf_state.hp_state.y1;
        lane[j].r = start[j].by_age();
        k.set_stages(j, x[j].data() + from[j] - 1, m[j]);
        for (std::size_t o = 0; o < 2; ++o) k.out[o][j] = outs[o][j].data();
        if constexpr (Roof) k.out[2][j] = outs[2][j].data();
        if constexpr (Hp) k.out[K::outs - 1][j] = outs[3][j].data();
        k.value[0][j] = &lane[j].hp;
        for (std::size_t a = 0; a < hilberttransform::taps; ++a) k.value[1 + a][j] = &lane[j].r[a];
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        hilberttransform::cycle(x[j].data() + from[j], steps, start[j], m[j], wants[0][j].data(), wants[1][j].data(),
                                wants[2][j].data(), wants[3][j].data());
        CHECK(same(outs[0][j], wants[0][j]) && same(outs[1][j], wants[1][j]));
        if (Roof) CHECK(same(outs[2][j], wants[2][j]));
        if (Hp) CHECK(same(outs[3][j], wants[3][j]));
        CHECK(alike(lane[j].hp, start[j].rf_state.hp_state.y1));
        // The reference ring is read back by age too, so the comparison holds whatever index its
        // circular buffer ended at.
        const auto r = start[j].by_age();
        for (std::size_t a = 0; a < hilberttransform::taps; ++a) CHECK(alike(lane[j].r[a], r[a]));
    }
}

// Every filter runs over separate and over shared series. Roofing and Hilbert pair separate series
// with their optional rows on and shared series with them off.
template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    highpass_lanes<W, V, false>(steps);
    highpass_lanes<W, V, true>(steps);
    supersmoother_lanes<W, V, false>(steps);
    supersmoother_lanes<W, V, true>(steps);
    roofing_lanes<W, V, false, true>(steps);
    roofing_lanes<W, V, true, false>(steps);
    hilbert_lanes<W, V, false, true, true>(steps);
    hilbert_lanes<W, V, true, false, false>(steps);
}

// Lane counts 1 to 16 run only for pack widths up to the target's native width; wider packs are
// never instantiated here.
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

}  // namespace cycle_filters_test

using namespace cycle_filters_test;

TEST(cycle_filter_kernels_equal_single_series_at_every_width) {
    // Step counts include 0 and values on and either side of 8, 16 and 32, so kernels see no bars,
    // partial blocks, whole blocks and tails.
    for (std::size_t steps : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 130}) {
        every_lane_count<1>(steps);
        every_lane_count<2>(steps);
        every_lane_count<4>(steps);
    }
}

TEST(hilbert_ring_keeps_its_values_by_age) {
    // A ring at any index gives the values by age; writing them back at
    // another index keeps every age's value.
    hilberttransform::State s;
    // Ten pushes into the seven-slot ring leave index at 10 mod 7 = 3. By age, the newest value 9
    // comes first and the oldest value still kept, 3, comes last.
    for (int i = 0; i < 10; ++i) s.buffer.push(double(i));
    // At any index other than 3, r is all zeros and the checks below fail.
    const auto r = s.buffer.index == 3 ? s.by_age() : std::array<double, 7>{};
    CHECK_EQ(r[0], 9.0);
    CHECK_EQ(r[6], 3.0);
    // set_ring writes the ages back so that the index becomes 5. The newest value lands in the
    // slot just before it, vals[4], and by_age returns r unchanged.
    s.set_ring(r, 5);
    CHECK_EQ(s.buffer.index, std::uint64_t{5});
    CHECK(s.by_age() == r);
    CHECK_EQ(s.buffer.vals[4], 9.0);
    // An index of 7 is not below the ring's seven slots and is refused.
    CHECK_THROWS_AS(s.set_ring(r, 7), InternalError);
    // The warm-up needs the seven bars that fill the ring.
    const std::vector<double> x(12, 1.0);
    const auto m = roofingfilter::multipliers_for(3, 5);
    // With periods 3 and 5, 11 bars are one short of the warm-up and the call throws. Twelve bars
    // give a full ring with count 7.
    CHECK_THROWS_AS(hilberttransform::State::init_state(std::span<const double>(x.data(), 11), 3, 5, m, {}, {}),
                    InternalError);
    CHECK_EQ(hilberttransform::State::init_state(x, 3, 5, m, {}, {}).buffer.count, std::uint64_t{7});
}
