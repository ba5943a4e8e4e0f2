// The vortex indicator over N series or N periods.
// N series: the true range of the steady-state bars is taken as
// max(high, pc) - min(low, pc), ignoring a NaN operand. A chain kernel: the
// values leaving the window are those of the bar `period` back, which the
// kernel takes again from that bar's prices and its predecessor's (the same
// operations give the same bits), so each lane's window is its input history
// and no ring is carried through the steps; the true ranges, movements and
// the two divisions run along time, V steps per instruction, and the three
// running sums of V lanes advance packed. The seed also takes the first
// `period` steady bars, whose leaving bars are warm-up bars of the other true
// range, and the returned window is rebuilt from the last `period` bars,
// oldest first.
// N periods: each set runs its single-series call.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/vortex/vortex.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vortex {

namespace lp = kernels::lane_packs;

// W series of one period: lane k's windows hold `period` + 1 bars of
// history, then the step's bars; step i enters bar period + 1 + i and drops
// bar i + 1, each against the bar before it. Carry: the true-range sum, the
// VM+ sum, the VM- sum.
template <std::size_t W, bool WithTr>
struct MovementKernel : lp::RunningValues<W, 3> {
    static constexpr std::size_t ins = 3, outs = 3;
    // Three inputs (the leaving bars trail the entering ones in the same
    // arrays) and the outputs.
    static constexpr std::size_t streams = WithTr ? 6 : 5;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    double* up[W];
    double* down[W];
    double* tr_out[W];
    std::size_t period = 0;

    // True range (the extremes form) and movements of bars j .. j + V - 1
    // against their predecessors.
    template <std::size_t V>
    void bar_at(std::size_t lane, std::size_t j, lp::Pack<V>& tr, lp::Pack<V>& vmp, lp::Pack<V>& vmm) const {
        const lp::Pack<V> h = lp::load<V>(high[lane] + j), l = lp::load<V>(low[lane] + j);
        tr = kernels::true_range::by_extremes(h, l, lp::load<V>(close[lane] + j - 1));
        vmp = lp::abs(h - lp::load<V>(low[lane] + j - 1));
        vmm = lp::abs(l - lp::load<V>(high[lane] + j - 1));
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[3]) const {
        lp::Pack<V> te, pe, me, tl, pl, ml;
        bar_at<V>(lane, i + period + 1, te, pe, me);
        bar_at<V>(lane, i + 1, tl, pl, ml);
        x[0] = te - tl;
        x[1] = pe - pl;
        x[2] = me - ml;
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3>& c, const lp::Pack<V> (&x)[3], lp::Pack<V> (&y)[3]) const {
        for (std::size_t k = 0; k < 3; ++k) {
            c.value[k] = c.value[k] + x[k];
            y[k] = c.value[k];
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[3]) const {
        lp::store<V>(up[lane] + i, y[1] / y[0]);
        lp::store<V>(down[lane] + i, y[2] / y[0]);
        if constexpr (WithTr) {
            lp::Pack<V> t, p, m;
            bar_at<V>(lane, i + period + 1, t, p, m);
            lp::store<V>(tr_out[lane] + i, t);
        }
    }
};

struct VortexDriver : lanes::SpecFacts<3, IndicatorState, vortex::Options> {};

struct VortexAssets : VortexDriver {
    // The three running sums, in the kernel's carry order.
    struct Lane {
        double sums[3] = {};
    };

    // The warm-up takes bars 0 .. p and the first p steady bars (or all there
    // are), writing their values and true ranges; the lanes keep p + 1 bars
    // of history.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        const std::size_t q = static_cast<std::size_t>(p.period);
        ensure(q >= 1 && n > q, "vortex: lane seed without its bars");
        s.outputs = common::allocate_outputs({n - q - 1, n - q - 1}, sel, {n - 1});
        IndicatorState st = IndicatorState::init_state(in, q, s.outputs[2]);
        const std::size_t ahead = std::min(q, n - q - 1);
        advance(st, in[0].data() + q + 1, in[1].data() + q + 1, in[2].data() + q + 1, ahead, s.outputs[0].data(),
                s.outputs[1].data(), s.outputs[2].empty() ? nullptr : s.outputs[2].data() + q, Range::Extremes);
        s.lane = {{st.tr_sum, st.vm_sums[0], st.vm_sums[1]}};
        s.lookback = q + 1;
        s.in_pos = q + 1 + ahead;
        s.out_pos = ahead;
        s.out_shift[2] = static_cast<std::int64_t>(q);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(b.any_output(2), [&]<bool On>() { run_kernel<W, On>(b); });
    }

    // One period for every lane (the kernel's window), the series' own.
    template <std::size_t W, bool WithTr>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        MovementKernel<W, WithTr> k;
        k.period = static_cast<std::size_t>(b.param(0).period);
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.param(j).period == k.period, "vortex: series lanes of different periods");
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.close[j] = b.input(j, 2).data();
            k.up[j] = b.output(j, 0).data();
            k.down[j] = b.output(j, 1).data();
            k.tr_out[j] = b.output_or_null(j, 2);
            ensure(!WithTr || k.tr_out[j], "vortex: units asking for different outputs");
            for (std::size_t v = 0; v < 3; ++v) k.value[v][j] = &b.lane(j).sums[v];
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The window of the last `period` bars, oldest first from slot 0; a bar
    // of the warm-up (1 .. period) keeps its distances true range.
    static State finish(const common::Inputs<3>& in, const Params& p, Lane&& lane) {
        const std::size_t n = in[0].size();
        const std::size_t q = static_cast<std::size_t>(p.period);
        ensure(q >= 1 && n > q, "vortex: series shorter than its window");
        State st = IndicatorState::create(q, 0.0, 0.0, 0.0);
        for (std::size_t j = n - q; j < n; ++j) {
            const double t = j <= q ? kernels::true_range::by_distances(in[0][j], in[1][j], in[2][j - 1])
                                    : kernels::true_range::by_extremes(in[0][j], in[1][j], in[2][j - 1]);
            st.buffer.push(t, pair_of(movements(in[0][j], in[1][j], lp::Pack<2>{in[1][j - 1], in[0][j - 1]})));
        }
        st.tr_sum = lane.sums[0];
        st.vm_sums = Pair{lane.sums[1], lane.sums[2]};
        st.prev_low_high = Pair{in[1][n - 1], in[0][n - 1]};
        st.prev_close = in[2][n - 1];
        return st;
    }
};

struct VortexOptions : VortexDriver {
    using Lane = bool;
    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p.period, sel, Range::Distances);
    }
};

}  // namespace kelvox::indicators::vortex

KELVOX_LANE_ENTRY_POINTS(vortex, ::kelvox::indicators::vortex::VortexAssets,
                         ::kelvox::indicators::vortex::VortexOptions)
