// MFI over N series or N periods, every output the single-series one.
// N series: a chain kernel. The flows leaving a window are those of the bar
// `period` back, which the kernel takes again from that bar's and its
// predecessor's prices (the same operations give the same bits), so each
// lane's window is its input history and no ring is carried through the
// steps; the flows and the final division run along time, V steps per
// instruction, and the two running sums of V lanes advance packed. The seed
// also takes bar `period` (whose leaving bar 0 has no predecessor), and the
// returned ring is rebuilt from the last `period` bars, oldest first.
// N periods: every lane stands at the same bar, so each chunk of bars takes
// its typical prices and flows once for all lanes, and each lane then slides
// its own ring of its own period over them.
#pragma once
#include <algorithm>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/mfi/mfi.hpp"
#include "kernels/bar_terms.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mfi {

namespace lp = kernels::lane_packs;

// W series of one period: lane k's windows hold `period` + 1 bars of
// history, then the step's bars; step i enters bar period + 1 + i and drops
// bar i + 1, each against the bar before it.
template <std::size_t W, bool WithTp>
struct FlowKernel : kernels::bar_terms::BarSums<W> {  // value: the positive and the negative flow sums
    using Sums = kernels::bar_terms::BarSums<W>;
    using Sums::high, Sums::low, Sums::close, Sums::volume, Sums::out, Sums::period;
    // Four inputs (the leaving bars trail the entering ones in the same
    // arrays) and the outputs.
    static constexpr std::size_t streams = WithTp ? 6 : 5;
    double* tp_out[W];

    template <std::size_t V>
    lp::Pack<V> tp(std::size_t lane, std::size_t j) const {
        return ((lp::load<V>(high[lane] + j) + lp::load<V>(low[lane] + j)) + lp::load<V>(close[lane] + j)) *
               lp::broadcast<V>(0.3333333333333333);
    }
    // The flows of bars j .. j + V - 1 against their predecessors: positive
    // where the typical price rose, negative where it fell, else +0.
    template <std::size_t V>
    void flows_at(std::size_t lane, std::size_t j, lp::Pack<V>& pos, lp::Pack<V>& neg) const {
        const lp::Pack<V> t = tp<V>(lane, j);
        const lp::Pack<V> d = t - tp<V>(lane, j - 1);
        const lp::Pack<V> mf = lp::load<V>(volume[lane] + j) * t;
        const lp::Pack<V> zero = lp::broadcast<V>(0.0);
        pos = d > zero ? mf : zero;
        neg = d < zero ? mf : zero;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        lp::Pack<V> pe, ne, pl, nl;
        flows_at<V>(lane, i + period + 1, pe, ne);
        flows_at<V>(lane, i + 1, pl, nl);
        x[0] = pe - pl;
        x[1] = ne - nl;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> total = lp::max_or_second(y[0] + y[1], lp::broadcast<V>(sum_floor));
        lp::store<V>(out[lane] + i, (y[0] / total) * lp::broadcast<V>(100.0));
        if constexpr (WithTp) lp::store<V>(tp_out[lane] + i, tp<V>(lane, i + period + 1));
    }
};

// What both lane paths share.
struct MfiDriver : lanes::SpecFacts<4, IndicatorState, mfi::Options> {};

struct MfiAssets : MfiDriver {
    // The two running sums.
    struct Lane {
        double pos = 0.0;
        double neg = 0.0;
    };

    // The warm-up takes bars 0 .. p - 1 (their typical prices to typprice)
    // and the first steady bar p; the lanes keep p + 1 bars of history.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        const std::size_t q = static_cast<std::size_t>(p.period);
        ensure(q >= 1 && n > q, "mfi: lane seed without its bars");
        s.outputs = common::allocate_outputs({n - q}, sel, {n});
        IndicatorState st = IndicatorState::init_state(in, q, s.outputs[1]);
        advance(st, in[0].data() + q, in[1].data() + q, in[2].data() + q, in[3].data() + q, 1, s.outputs[0].data(),
                s.outputs[1].empty() ? nullptr : s.outputs[1].data() + q);
        s.lane = {st.pos_sum, st.neg_sum};
        s.lookback = q + 1;
        s.in_pos = q + 1;
        s.out_pos = 1;
        s.out_shift[1] = static_cast<std::int64_t>(q);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(b.any_output(1), [&]<bool On>() { run_kernel<W, On>(b); });
    }

    template <std::size_t W, bool WithTp>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        FlowKernel<W, WithTp> k;
        k.period = static_cast<std::size_t>(b.param(0).period);
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.param(j).period == k.period, "mfi: lanes of different periods");
            k.bind(j, b, b.lane(j).pos, b.lane(j).neg);
            k.tp_out[j] = b.output_or_null(j, 1);
            ensure(!WithTp || k.tp_out[j], "mfi: lanes of different output selections");
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The ring of the last `period` bars' flows, oldest first from slot 0.
    static State finish(const common::Inputs<4>& in, const Params& p, Lane&& sums) {
        const std::size_t n = in[0].size();
        const std::size_t q = static_cast<std::size_t>(p.period);
        ensure(q >= 1 && n > q, "mfi: series shorter than its window");
        State st;
        st.buffer = Ring(q);
        for (std::size_t j = n - q; j < n; ++j) {
            const Flows f = flows(typical_price(in[0][j], in[1][j], in[2][j]),
                                  typical_price(in[0][j - 1], in[1][j - 1], in[2][j - 1]), in[3][j]);
            st.buffer.push({f.pos, f.neg});
        }
        st.typprice = typical_price(in[0][n - 1], in[1][n - 1], in[2][n - 1]);
        st.pos_sum = sums.pos;
        st.neg_sum = sums.neg;
        return st;
    }
};

struct MfiOptions : MfiDriver {
    using Lane = IndicatorState;

    // The warm-up takes bars 0 .. p - 1 and writes their typical prices; the
    // steps write mfi from its first slot and typprice from slot p on.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs sel) {
        lanes::Seed<Lane> s;
        const std::size_t n = in[0].size();
        s.outputs = common::allocate_outputs({n - p.period}, sel, {n});
        s.lane = IndicatorState::init_state(in, p.period, s.outputs[1]);
        s.in_pos = p.period;
        s.out_shift[1] = static_cast<std::int64_t>(p.period);
        return s;
    }

    // Each chunk's typical prices and flows once, then every lane's ring.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const double* high = b.input(0, 0).data();
        const double* low = b.input(0, 1).data();
        const double* close = b.input(0, 2).data();
        const double* volume = b.input(0, 3).data();
        // Every lane stands at the same bar, so their typical prices agree.
        double prev = b.lane(0).typprice;
        kernels::bar_terms::shared_terms<W, 3>(
            b.steps,
            [&](std::size_t c, std::size_t n, lp::Rows& rows) {
                for (std::size_t i = 0; i < n; ++i) {
                    const double t = typical_price(high[c + i], low[c + i], close[c + i]);
                    const Flows f = flows(t, prev, volume[c + i]);
                    rows[0][i] = t;
                    rows[1][i] = f.pos;
                    rows[2][i] = f.neg;
                    prev = t;
                }
            },
            [&](std::size_t k, std::size_t c, std::size_t n, lp::Rows& rows) {
                slide(b.lane(k), rows[1], rows[2], prev, n, b.output(k, 0).data() + c);
                if (double* tp = b.output_or_null(k, 1)) lp::copy(tp + c, rows[0], n);
            });
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::mfi

KELVOX_LANE_ENTRY_POINTS(mfi, ::kelvox::indicators::mfi::MfiAssets, ::kelvox::indicators::mfi::MfiOptions)
