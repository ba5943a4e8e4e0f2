// Chain kernels whose lanes each carry one running total: every step
// combines the total with a term the kernel forms along time in `read`
// (before the transpose, V steps per instruction), so the chain waits on one
// operation per step, the total its left operand as in the single-series
// loops (`running_total::run`, the window sums of the averages).
#pragma once
#include <cstddef>

#include "core/common.hpp"
#include "kernels/chains.hpp"
#include "kernels/packs.hpp"
#include "kernels/running_total.hpp"
#include "lanes/runner.hpp"

namespace kelvox::kernels::lane_packs {

// A running total of per-step terms, written as it stands after each step
// (AD's line; BarTotalKernel below: OBV's and WAD's lines, NVI's and PVI's
// indices with Multiply).
// Derive the kernel from it and give it `read` (and `streams`); point
// value[k] at lane k's total, set factor[k] (unread) and out[k] at lane k's
// output.
template <std::size_t W, class Op = running_total::Add>
struct TotalKernel : RunningValue<W> {
    static constexpr std::size_t ins = 1, outs = 1;
    double* out[W];

    template <std::size_t V>
    void step(RunningCarry<V>& c, const Pack<V> (&x)[1], Pack<V> (&y)[1]) const {
        c.value = Op{}(c.value, x[0]);
        y[0] = c.value;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const Pack<V> (&y)[1]) const {
        store<V>(out[lane] + i, y[0]);
    }
};

// A running sum over a sliding window: the term is the entering value less
// the leaving one, and the step hands the sum as it stands to the kernel's
// own `write` (a mean and what derives from it). Point each lane at its
// window with `slide_over` and value[k] at its sum.
template <std::size_t W>
struct WindowSumKernel : RunningValue<W>, SlidingWindows<W> {
    static constexpr std::size_t ins = 1, outs = 1;

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, Pack<V> (&x)[1]) const {
        x[0] = this->template entering<V>(lane, i) - this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(RunningCarry<V>& c, const Pack<V> (&x)[1], Pack<V> (&y)[1]) const {
        c.value = c.value + x[0];
        y[0] = c.value;
    }
};

// W series of a running total over bars (`running_total::bars`, described
// by `M`): lane k's window of series s, in[s][k], holds the bar before the
// step, then the step's bars; each bar's term is formed along time from
// both, so the chain is one operation per bar, as in a single-series run.
template <class M, std::size_t W>
struct BarTotalKernel : TotalKernel<W, typename M::Op> {
    // The inputs (each read twice, a bar apart) and the total.
    static constexpr std::size_t streams = M::inputs + 1;
    // With three inputs or more, a line of each per lane at a time, the
    // lanes skewed (see chains.hpp).
    static constexpr std::size_t block_steps = M::inputs >= 3 ? 8 : 0, lane_skew = 24;
    const double* in[M::inputs][W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, Pack<V> (&x)[1]) const {
        x[0] = M::term([&](std::size_t s) { return load<V>(in[s][lane] + i); },
                       [&](std::size_t s) { return load<V>(in[s][lane] + i + 1); });
    }
};

}  // namespace kelvox::kernels::lane_packs

namespace kelvox::kernels::running_total {

// The lane spec of a running total over bars (multi-asset path): each series
// joins at bar 1, its lane state the record; every lane gets the
// single-series values bit for bit.
template <class M>
struct Driver {
    static constexpr std::size_t inputs = M::inputs;
    using State = typename M::Record;
    using Lane = typename M::Record;
    using Options = typename M::Options;
    using Params = typename Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<inputs>& in, const Params&, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = record_at<M>(in, 0, M::start);
        s.lookback = 1;
        s.in_pos = 1;
        s.outputs = common::allocate_outputs({in[0].size() - 1});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lane_packs::BarTotalKernel<M, W> k;
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t s = 0; s < inputs; ++s) k.in[s][j] = b.input(j, s).data();
            k.out[j] = b.output(j, 0).data();
            k.value[j] = &M::total(b.lane(j));
            k.factor[j] = 0.0;
        }
        lane_packs::run_chains<W>(k, b.steps);
    }

    // The lanes carry the total alone; the last bar is the series' own.
    static State finish(const common::Inputs<inputs>& in, const Params&, Lane&& lane) {
        return record_at<M>(in, in[0].size() - 1, M::total(lane));
    }
};

}  // namespace kelvox::kernels::running_total
