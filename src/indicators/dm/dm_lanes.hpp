// DM over N series or N periods at once on the lane runners, and the chain
// kernel that the whole directional family (DM, DI, DX) runs its lanes on.
//
// Every unit is seeded with the single-series warm-up and joins at bar p with
// no history: the record holds the previous bar. In the steady state each
// lane's moves (and, for DI and DX, its true range) need no previous step, so
// `read` takes them along time, V bars per instruction, from each bar and
// the bar before it in the window; the chains are the Wilder sums alone, one
// fused multiply-add each; `write` forms the outputs. A batch's first bar is
// taken against the records' previous bar (see run_lanes).
//
// The lane rule floors the moves with maxNum and takes the true range as
// max(high, pc) - min(low, pc): on bars with low <= high and no NaN these
// are the single-series values, so every unit gets the bits of a
// single-series call there; elsewhere a NaN move counts as 0.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "indicators/dm/dm.hpp"
#include "kernels/chains.hpp"
#include "kernels/true_range.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::dm {

namespace lp = kernels::lane_packs;

// Each lane's bars in a batch (close only where the true range runs).
template <std::size_t W>
struct Bars {
    const double* high[W];
    const double* low[W];
    const double* close[W];
};

// The chain kernel of W lanes. `Out` says what runs and what is written:
//   sums     2 (dmup, dmdown) or 3 (the true-range sum first, then those):
//            the Wilder sums the bar's values feed
//   chains   running values: the sums, then any that `extend` advances
//   factors  per-lane constants of the step (m first)
//   outs     values per step handed to `write`: the chains, then any that
//            `extend` adds
//   arrays   output arrays per lane, `at[arrays][W]` (null: not written)
//   streams  output arrays written per lane along time
//   range<V>(lane, i, tr)    the bars' true ranges, as read (sums 3)
//   extend<V>(carry, y)      after the sums' updates (chains > sums or
//                            outs > chains only)
//   write<V>(lane, i, y)     the outputs
// The carry is the records' running values and each lane's factors; `Shared`
// lanes all read one series (lane 0's), which the stream count then leaves
// out.
template <std::size_t W, class Out, bool Shared>
struct Kernel : lp::RunningValues<W, Out::chains, Out::factors> {
    static constexpr std::size_t sums = Out::sums, chains = Out::chains, factors = Out::factors;
    static_assert((sums == 2 || sums == 3) && chains >= sums && Out::outs >= chains && factors >= 1);
    static constexpr std::size_t ins = sums, outs = Out::outs;
    static constexpr std::size_t streams = std::max<std::size_t>(1, (Shared ? 0 : sums) + Out::streams);
    Bars<W> bars;
    Out out;

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[sums]) const {
        const double* h = bars.high[lane] + i;
        const double* l = bars.low[lane] + i;
        const lp::Pack<V> high = lp::load<V>(h), low = lp::load<V>(l);
        if constexpr (sums == 3) {
            x[0] = kernels::true_range::by_extremes(high, low, lp::load<V>(bars.close[lane] + i - 1));
            out.template range<V>(lane, i, x[0]);
        }
        dm::lane_moves(high, low, lp::load<V>(h - 1), lp::load<V>(l - 1), x[sums - 2], x[sums - 1]);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, chains, factors>& c, const lp::Pack<V> (&x)[sums], lp::Pack<V> (&y)[outs]) const {
        for (std::size_t n = 0; n < sums; ++n) c.value[n] = lp::fma(c.value[n], c.factor[0], x[n]);
        if constexpr (chains > sums || outs > chains) Out::template extend<V>(c, y);
        for (std::size_t n = 0; n < chains; ++n) y[n] = c.value[n];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        out.template write<V>(lane, i, y);
    }
};

// The previous bar a lane's record holds.
struct Prev {
    double high, low, close;
};

// Advances the W lanes of `k` (bars at each lane's first new bar, outputs at
// its first slot, sums and m bound) by `steps` bars. The first bar runs on
// its own against `prev` (two-value copies of each series, so the kernel's
// own read takes it), the rest against the bar before them in the window.
// The caller then sets the records' previous bar to the last one.
// V: lanes per pack (any V gives the same bits).
template <std::size_t V = lp::block_width, std::size_t W, class Out, bool Shared>
void run_lanes(Kernel<W, Out, Shared> k, const Prev (&prev)[W], std::size_t steps) {
    if (steps == 0) return;
    double first[W][3][2];
    Kernel<W, Out, Shared> head = k;
    for (std::size_t j = 0; j < W; ++j) {
        first[j][0][0] = prev[j].high;
        first[j][0][1] = k.bars.high[j][0];
        first[j][1][0] = prev[j].low;
        first[j][1][1] = k.bars.low[j][0];
        first[j][2][0] = prev[j].close;
        first[j][2][1] = Out::sums == 3 ? k.bars.close[j][0] : 0.0;
        head.bars.high[j] = &first[j][0][1];
        head.bars.low[j] = &first[j][1][1];
        head.bars.close[j] = &first[j][2][1];
    }
    lp::run_chains<W, V>(head, 1);
    if (steps == 1) return;
    for (std::size_t j = 0; j < W; ++j) {
        ++k.bars.high[j];
        ++k.bars.low[j];
        if (k.bars.close[j]) ++k.bars.close[j];
        for (std::size_t a = 0; a < Out::arrays; ++a)
            if (k.out.at[a][j]) ++k.out.at[a][j];
    }
    lp::run_chains<W, V>(k, steps - 1);
}

// The input windows of a batch: lane 0's for every lane when they share one
// series.
template <bool Shared, std::size_t W, class Lane, class Params>
inline Bars<W> bars_of(const lanes::Batch<W, Lane, Params>& b, std::size_t series) {
    Bars<W> bars{};
    for (std::size_t k = 0; k < W; ++k) {
        const std::size_t in = Shared ? 0 : k;
        bars.high[k] = b.input(in, 0).data();
        bars.low[k] = b.input(in, 1).data();
        bars.close[k] = series > 2 ? b.input(in, 2).data() : nullptr;
    }
    return bars;
}

// DM's outputs: the two sums as they stand.
template <std::size_t W>
struct SumsOut {
    static constexpr std::size_t sums = 2, chains = 2, factors = 1, outs = 2, arrays = 2, streams = 2;
    double* at[arrays][W];

    template <std::size_t V>
    void range(std::size_t, std::size_t, lp::Pack<V>) const {}
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        lp::store<V>(at[0][lane] + i, y[0]);
        lp::store<V>(at[1][lane] + i, y[1]);
    }
};

struct DmDriver : lanes::SpecFacts<2, dm::IndicatorState, dm::Options> {
    using Lane = dm::State;

    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params& p, common::OptionalOutputs) {
        const std::size_t n = in[0].size();
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - p.period, n - p.period});
        s.lane = dm::State::init_state(in[0], in[1], p.period);
        s.in_pos = p.period;
        return s;
    }

    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<W, SumsOut<W>, Shared> k{};
        k.bars = bars_of<Shared>(b, 2);
        Prev prev[W];
        for (std::size_t j = 0; j < W; ++j) {
            dm::State& st = b.lane(j);
            for (std::size_t o = 0; o < 2; ++o) k.out.at[o][j] = b.output(j, o).data();
            k.value[0][j] = &st.dmup;
            k.value[1][j] = &st.dmdown;
            k.factor[0][j] = multiplier_for(b.param(j).period);
            prev[j] = Prev{st.prev_high, st.prev_low, 0.0};
        }
        run_lanes(k, prev, b.steps);
        if (b.steps == 0) return;
        for (std::size_t j = 0; j < W; ++j) {
            b.lane(j).prev_high = k.bars.high[j][b.steps - 1];
            b.lane(j).prev_low = k.bars.low[j][b.steps - 1];
        }
    }
    static State finish(const common::Inputs<2>&, const Params& p, Lane&& lane) {
        return State{lane, multiplier_for(p.period)};
    }
};

}  // namespace kelvox::indicators::dm

KELVOX_LANE_ENTRY_POINTS(dm, ::kelvox::indicators::dm::DmDriver)
