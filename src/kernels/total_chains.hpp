// Chain kernels whose lanes each carry one running total: every step
// combines the total with a term the kernel forms along time in `read`
// (before the transpose, V steps per instruction), so the chain waits on one
// operation per step, the total its left operand as in the single-series
// loops (`running_total::run`, the window sums of the averages).
#pragma once
#include <cstddef>

#include "kernels/chains.hpp"
#include "kernels/packs.hpp"
#include "kernels/running_total.hpp"

namespace kelvox::kernels::lane_packs {

// A running total of per-step terms, written as it stands after each step
// (AD's, OBV's and WAD's lines; NVI's and PVI's indices with Multiply).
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

}  // namespace kelvox::kernels::lane_packs
