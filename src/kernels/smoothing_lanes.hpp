// Lane kernels shared by the exponential smoothings (EMA, Wilder's): one value
// per unit, advanced by `Step::step(prev, m0, m1, x)` with a multiplier pair.
// Every lane does exactly the single-series step, so each series or option set
// gets the bits a single-series call gives. The indicators' lane specs
// (ema_lanes.hpp, wilders_lanes.hpp) run them on the lane runners.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::simd_indicators::smoothing {

using Multipliers = std::array<double, 2>;

// One option set of a smoothing in working form.
struct Params {
    std::uint64_t period = 0;
    Multipliers multipliers{0.0, 0.0};
};

// A unit of a smoothing with its warmed-up value: it joins after `period`
// values, with no history, and has one output per value after that.
inline lanes::Seed<double> seed(common::Slice x, const Params& p, double value) {
    lanes::Seed<double> s;
    s.lane = value;
    s.in_pos = p.period;
    s.outputs.emplace_back(x.size() - p.period);
    return s;
}

// W values over their own windows with one multiplier pair. The step is light
// and the windows are separate arrays, so the lanes are W independent
// register chains (a packed vector would need a transpose per value). Leaf
// functions, so the chains never have to survive a call.
template <class T, std::size_t W>
[[gnu::noinline]] void series_step(const std::array<const double*, W>& in, const std::array<double*, W>& out,
                                   std::array<double, W>& value, Multipliers m, std::size_t steps) {
    std::array<double, W> v = value;
    for (std::size_t i = 0; i < steps; ++i)
        for (std::size_t k = 0; k < W; ++k) {
            v[k] = T::step(v[k], m[0], m[1], in[k][i]);
            out[k][i] = v[k];
        }
    value = v;
}

// W values over one shared window, each with its own multiplier pair: every
// new value is read once for all lanes.
template <class T, std::size_t W>
[[gnu::noinline]] void shared_step(const double* x, const std::array<double*, W>& out, std::array<double, W>& value,
                                   const std::array<double, W>& m0, const std::array<double, W>& m1,
                                   std::size_t steps) {
    std::array<double, W> v = value;
    for (std::size_t i = 0; i < steps; ++i) {
        const double xi = x[i];
        for (std::size_t k = 0; k < W; ++k) {
            v[k] = T::step(v[k], m0[k], m1[k], xi);
            out[k][i] = v[k];
        }
    }
    value = v;
}

// The lanes of a multi-series run: one option set for all, no history (every
// window holds exactly the step's new values).
template <class T, std::size_t W>
void run_series(const lanes::Batch<W, double, Params>& b) {
    std::array<const double*, W> in;
    std::array<double*, W> out;
    std::array<double, W> v;
    for (std::size_t k = 0; k < W; ++k) {
        ensure(b.inputs[k][0].size() == b.steps && b.outputs[k][0].size() == b.steps,
               "smoothing: lanes of unequal step");
        in[k] = b.inputs[k][0].data();
        out[k] = b.outputs[k][0].data();
        v[k] = *b.lanes[k];
    }
    series_step<T, W>(in, out, v, b.params[0]->multipliers, b.steps);
    for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = v[k];
}

// The lanes of a multi-option run: every lane smooths the same series and the
// scheduler keeps the running lanes aligned, so lane 0's window serves all.
template <class T, std::size_t W>
void run_shared(const lanes::Batch<W, double, Params>& b) {
    ensure(b.inputs[0][0].size() == b.steps, "smoothing: window and outputs of unequal length");
    std::array<double*, W> out;
    std::array<double, W> v, m0, m1;
    for (std::size_t k = 0; k < W; ++k) {
        ensure(b.outputs[k][0].size() == b.steps, "smoothing: lanes of unequal step");
        out[k] = b.outputs[k][0].data();
        v[k] = *b.lanes[k];
        m0[k] = b.params[k]->multipliers[0];
        m1[k] = b.params[k]->multipliers[1];
    }
    shared_step<T, W>(b.inputs[0][0].data(), out, v, m0, m1, b.steps);
    for (std::size_t k = 0; k < W; ++k) *b.lanes[k] = v[k];
}

}  // namespace kelvox::indicators::simd_indicators::smoothing
