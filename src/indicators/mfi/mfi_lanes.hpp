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
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/mfi/mfi.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::mfi {

namespace lp = kernels::lane_packs;

// W series of one period: lane k's windows hold `period` + 1 bars of
// history, then the step's bars; step i enters bar period + 1 + i and drops
// bar i + 1, each against the bar before it.
template <std::size_t W, bool WithTp>
struct FlowKernel : lp::RunningValues<W, 2> {  // value: the positive and the negative flow sums
    static constexpr std::size_t ins = 2, outs = 2;
    // Four inputs (the leaving bars trail the entering ones in the same
    // arrays) and the outputs.
    static constexpr std::size_t streams = WithTp ? 6 : 5;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    const double* volume[W];
    double* out[W];
    double* tp_out[W];
    std::size_t period = 0;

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
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[2]) const {
        c.value[0] = c.value[0] + x[0];
        c.value[1] = c.value[1] + x[1];
        y[0] = c.value[0];
        y[1] = c.value[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> total = lp::max_or_second(y[0] + y[1], lp::broadcast<V>(sum_floor));
        lp::store<V>(out[lane] + i, (y[0] / total) * lp::broadcast<V>(100.0));
        if constexpr (WithTp) lp::store<V>(tp_out[lane] + i, tp<V>(lane, i + period + 1));
    }
};

struct MfiDriver {
    static constexpr std::size_t inputs = 4;
    using State = IndicatorState;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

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
        if (b.outputs[0][1].empty())
            run_kernel<W, false>(b);
        else
            run_kernel<W, true>(b);
    }

    template <std::size_t W, bool WithTp>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        FlowKernel<W, WithTp> k;
        k.period = static_cast<std::size_t>(b.params[0]->period);
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t s = 0; s < 4; ++s)
                ensure(b.params[j]->period == k.period && b.inputs[j][s].size() == k.period + 1 + b.steps,
                       "mfi: lanes of unequal step");
            ensure(b.outputs[j][0].size() == b.steps && (!WithTp || b.outputs[j][1].size() == b.steps),
                   "mfi: lanes of unequal step");
            k.high[j] = b.inputs[j][0].data();
            k.low[j] = b.inputs[j][1].data();
            k.close[j] = b.inputs[j][2].data();
            k.volume[j] = b.inputs[j][3].data();
            k.out[j] = b.outputs[j][0].data();
            k.tp_out[j] = WithTp ? b.outputs[j][1].data() : nullptr;
            k.value[0][j] = &b.lanes[j]->pos;
            k.value[1][j] = &b.lanes[j]->neg;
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

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 512;
        const std::size_t steps = b.steps;
        const auto& in = b.inputs[0];
        ensure(in[0].size() == steps && in[1].size() == steps && in[2].size() == steps && in[3].size() == steps,
               "mfi: lane windows disagree");
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.outputs[k][0].size() == steps && (b.outputs[k][1].empty() || b.outputs[k][1].size() == steps),
                   "mfi: lane windows disagree");
        kernels::lane_packs::Rows rows(3, chunk);
        double* tp = rows[0];
        double* pos = rows[1];
        double* neg = rows[2];
        // Every lane stands at the same bar, so their typical prices agree.
        double prev = b.lanes[0]->typprice;
        for (std::size_t c = 0; c < steps; c += chunk) {
            const std::size_t n = std::min(chunk, steps - c);
            for (std::size_t i = 0; i < n; ++i) {
                const double t = typical_price(in[0][c + i], in[1][c + i], in[2][c + i]);
                const Flows f = flows(t, prev, in[3][c + i]);
                tp[i] = t;
                pos[i] = f.pos;
                neg[i] = f.neg;
                prev = t;
            }
            for (std::size_t k = 0; k < W; ++k) {
                slide(*b.lanes[k], pos, neg, prev, n, b.outputs[k][0].data() + c);
                if (!b.outputs[k][1].empty()) kernels::lane_packs::copy(b.outputs[k][1].data() + c, tp, n);
            }
        }
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::mfi

namespace kelvox::indicators::by_asset::mfi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::mfi::MfiAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<4>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::mfi::MfiAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::mfi

namespace kelvox::indicators::by_option::mfi {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::mfi::MfiOptions> indicator_by_options(
    const ::kelvox::common::Inputs<4>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::mfi::MfiOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::mfi
