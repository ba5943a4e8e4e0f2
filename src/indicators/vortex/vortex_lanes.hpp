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
#include <optional>
#include <span>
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

    // The maximum and minimum that ignore a NaN operand, as math::max_num
    // and math::min_num (the first operand on a tie).
    template <class D>
    static D max_num(D a, D b) {
        return ((b > a) | (a != a)) ? b : a;
    }
    template <class D>
    static D min_num(D a, D b) {
        return ((b < a) | (a != a)) ? b : a;
    }
    // True range and movements of bars j .. j + V - 1 against their predecessors.
    template <std::size_t V>
    void bar_at(std::size_t lane, std::size_t j, lp::Pack<V>& tr, lp::Pack<V>& vmp, lp::Pack<V>& vmm) const {
        const lp::Pack<V> h = lp::load<V>(high[lane] + j), l = lp::load<V>(low[lane] + j);
        tr = max_num(h, lp::load<V>(close[lane] + j - 1)) - min_num(l, lp::load<V>(close[lane] + j - 1));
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

struct VortexDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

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
        if (b.outputs[0][2].empty())
            run_kernel<W, false>(b);
        else
            run_kernel<W, true>(b);
    }

    template <std::size_t W, bool WithTr>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        MovementKernel<W, WithTr> k;
        k.period = static_cast<std::size_t>(b.params[0]->period);
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t s = 0; s < 3; ++s)
                ensure(b.params[j]->period == k.period && b.inputs[j][s].size() == k.period + 1 + b.steps,
                       "vortex: lanes of unequal step");
            ensure(b.outputs[j][0].size() == b.steps && b.outputs[j][1].size() == b.steps &&
                       (!WithTr || b.outputs[j][2].size() == b.steps),
                   "vortex: lanes of unequal step");
            k.high[j] = b.inputs[j][0].data();
            k.low[j] = b.inputs[j][1].data();
            k.close[j] = b.inputs[j][2].data();
            k.up[j] = b.outputs[j][0].data();
            k.down[j] = b.outputs[j][1].data();
            k.tr_out[j] = WithTr ? b.outputs[j][2].data() : nullptr;
            for (std::size_t v = 0; v < 3; ++v) k.value[v][j] = &b.lanes[j]->sums[v];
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
            st.buffer.push(t, movements(in[0][j], in[1][j], Pair(in[1][j - 1], in[0][j - 1])));
        }
        st.tr_sum = lane.sums[0];
        st.vm_sums = Pair(lane.sums[1], lane.sums[2]);
        st.prev_low_high = Pair(in[1][n - 1], in[0][n - 1]);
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

namespace kelvox::indicators::by_asset::vortex {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::vortex::VortexAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<3>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::vortex::VortexAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::vortex

namespace kelvox::indicators::by_option::vortex {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::vortex::VortexOptions> indicator_by_options(
    const ::kelvox::common::Inputs<3>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::vortex::VortexOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::vortex
