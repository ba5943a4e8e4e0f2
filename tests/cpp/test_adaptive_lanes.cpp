// The adaptive averages' chain kernels (KAMA, VIDYA) at every lane count 1 to
// 16, every pack width and step counts around the block size, each lane over
// its own window and period: KAMA's against its one-lane run in the lane
// order, VIDYA's against the single-series step bit for bit. And KAMA's
// lane step on the worked values of its lane order.
#include <array>
#include <cstdint>
#include <vector>

#include "check.hpp"
#include "lane_cases.hpp"
#include "indicators/kama/kama_lanes.hpp"
#include "indicators/vidya/vidya_lanes.hpp"
#include "kernels/chains.hpp"
#include "kernels/packs.hpp"

namespace adaptive_test {

using namespace kelvox::indicators;
using namespace lane_cases;
namespace lp = kelvox::kernels::lane_packs;

// Runs W KAMA lanes through one kernel in packs of V, each lane with its own series and period
// from lane_period (1 to 13). It then replays each lane with run_one from the same start state and
// requires equal outputs and end state. Ef adds the efficiency output.
template <std::size_t W, std::size_t V, bool Ef>
void kama_lanes(std::size_t steps) {
    std::vector<std::vector<double>> x(W), k_out(W, std::vector<double>(steps)), e_out(W, std::vector<double>(steps)),
        k_want(W, std::vector<double>(steps)), e_want(W, std::vector<double>(steps));
    std::array<kama::State, W> st, start;
    kama::lane::Kernel<W, Ef> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        // History of p + 1 values, so the lane's current value at index p has a full window behind
        // it.
        x[j] = lane_series(j, p + 1, steps);
        // Lanes with j % 4 == 1 start with sum 0.0. The others start with 3j + 0.5; for example,
        // lane 2 starts with 6.5.
        start[j] = st[j] = kama::State{x[j][p] + 0.25 * double(j), j % 4 == 1 ? 0.0 : 3.0 * double(j) + 0.5};
        k.set_lane(j, st[j], x[j].data(), p, k_out[j].data(), Ef ? e_out[j].data() : nullptr);
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = lane_period(j);
        kama::State want = start[j];
        // The reference gets the current value at x + p and the window start at x, matching the
        // period the kernel was given.
        kama::lane::run_one(x[j].data() + p, x[j].data(), k_want[j].data(), Ef ? e_want[j].data() : nullptr, steps,
                            want);
        // same lets NaN match NaN, which matters for lanes whose series hold a NaN or an infinity.
        CHECK(same(k_out[j], k_want[j]));
        if (Ef) CHECK(same(e_out[j], e_want[j]));
        CHECK(alike(st[j].kama, want.kama));
        CHECK(alike(st[j].sum, want.sum));
    }
}

// Runs W VIDYA lanes in packs of V, each with long period p = 2 + lane_period(j) (3 to 15) and
// short period s = 1 + 3j % p. For example, lane 1 has p = 8 and s = 4. Every output and every
// state field must match vidya::cycle bit for bit.
template <std::size_t W, std::size_t V, bool Optional>
void vidya_lanes(std::size_t steps) {
    constexpr std::size_t outs = 5;
    std::vector<std::vector<double>> x(W);
    std::vector<std::array<std::vector<double>, outs>> got(W), want(W);
    std::array<vidya::State, W> st, ref;
    std::array<vidya::Params, W> pa;
    vidya::lane::Kernel<W, Optional> k;
    for (std::size_t j = 0; j < W; ++j) {
        const std::uint64_t p = 2 + lane_period(j), s = 1 + (j * 3) % p;
        pa[j] = vidya::Params{1.0 / double(s), 1.0 / double(p), s, p, 0.05 + 0.9 * double(j) / 16.0};
        x[j] = lane_series(j, p, steps);
        st[j] = vidya::State{{3.0 * double(j), 40.0 * double(j) + 1.0}, {2.0, 9.5}, x[j][p - 1]};
        ref[j] = st[j];
        // Prefilled with -1.0 in both copies, so a slot that neither side writes still compares
        // equal.
        for (std::size_t o = 0; o < outs; ++o) {
            got[j][o].assign(steps, -1.0);
            want[j][o].assign(steps, -1.0);
        }
        // Lane 2 leaves one optional output out: its window stays unwritten.
        auto data = [&](std::size_t o) { return Optional && !(j == 2 && o == 3) ? got[j][o].data() : nullptr; };
        k.set_lane(j, st[j], pa[j], x[j].data(), vidya::Windows{got[j][0].data(), data(1), data(2), data(3), data(4)});
    }
    lp::run_chains<W, V>(k, steps);
    for (std::size_t j = 0; j < W; ++j) {
        auto data = [&](std::size_t o) { return Optional && !(j == 2 && o == 3) ? want[j][o].data() : nullptr; };
        // Reads the full history of long_period values plus the steps from the start of the
        // series, from the same start state as the lane.
        vidya::cycle(x[j].data(), pa[j].long_period + steps, pa[j], ref[j],
                     vidya::Windows{want[j][0].data(), data(1), data(2), data(3), data(4)});
        for (std::size_t o = 0; o < outs; ++o) CHECK(same(got[j][o], want[j][o]));
        CHECK(alike(st[j].short_state.sum, ref[j].short_state.sum));
        CHECK(alike(st[j].short_state.sum_sq, ref[j].short_state.sum_sq));
        CHECK(alike(st[j].long_state.sum, ref[j].long_state.sum));
        CHECK(alike(st[j].long_state.sum_sq, ref[j].long_state.sum_sq));
        CHECK(alike(st[j].prev_vidya, ref[j].prev_vidya));
    }
}

// Both output modes of each kernel, at lane count W and pack width V.
template <std::size_t W, std::size_t V>
void every_kernel(std::size_t steps) {
    kama_lanes<W, V, false>(steps);
    kama_lanes<W, V, true>(steps);
    vidya_lanes<W, V, false>(steps);
    vidya_lanes<W, V, true>(steps);
}

}  // namespace adaptive_test

using namespace adaptive_test;

TEST(adaptive_average_kernels_equal_their_single_lane_steps) {
    // Step counts straddle blocks of eight: none, partial, exact, one over, and longer runs with
    // tails.
    lane_cases::every_width({0, 1, 3, 7, 8, 9, 31, 64, 67},
                            []<std::size_t W, std::size_t V>(std::size_t steps) { every_kernel<W, V>(steps); });
}

// Two steps of run_one over a fixed window. Each efficiency and KAMA value is pinned to exact
// bits, and the state must end with kama equal to the last output and sum 4.0.
TEST(kama_lane_step_worked_values) {
    // State kama 11.5, S 3.0; window 10, 11, 13 of history, then 12 and 15.
    const double w[] = {10.0, 11.0, 13.0, 12.0, 15.0};
    double out[2], ef[2];
    kama::State st{11.5, 3.0};
    kama::lane::run_one(w + 2, w, out, ef, 2, st);
    CHECK_BITS(ef[0], 0.3333333333333333);
    CHECK_BITS(out[0], 11.535174265489909);
    CHECK_BITS(ef[1], 0.5);
    CHECK_BITS(out[1], 11.998272721854073);
    CHECK_BITS(st.kama, 11.998272721854073);
    CHECK_BITS(st.sum, 4.0);
}
