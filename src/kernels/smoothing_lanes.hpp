// Lane kernels shared by the exponential smoothings (EMA, Wilder's): one value
// per unit, advanced by `Step::step(prev, m0, m1, x)` with a multiplier pair
// (a template over double and lane packs).
// Every lane does exactly the single-series step, so each series or option set
// gets the bits a single-series call gives (their single-series run is
// smoothing_run.hpp). The indicators' lane specs (ema_lanes.hpp,
// wilders_lanes.hpp) run them on the lane runners.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "kernels/lane_chains.hpp"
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

namespace lp = kernels::lane_packs;

// W values over their own windows with one multiplier pair (a multi-series
// run), as a chain kernel: lane k reads in[k] and writes out[k].
template <class T, std::size_t W>
struct SeriesKernel {
    static constexpr std::size_t ins = 1, outs = 1;
    const double* in[W];
    double* out[W];
    double* value[W];
    Multipliers m;

    template <std::size_t V>
    struct Carry {
        lp::Pack<V> v;
    };
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        return {lp::make_pack<V>([&](std::size_t k) { return *value[lane + k]; })};
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        for (std::size_t k = 0; k < V; ++k) *value[lane + k] = lp::lane<V>(c.v, k);
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.v = T::step(c.v, lp::broadcast<V>(m[0]), lp::broadcast<V>(m[1]), x[0]);
        y[0] = c.v;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// W values over one shared window, each with its own multiplier pair (a
// multi-option run): every lane reads the same values.
template <class T, std::size_t W>
struct SharedKernel {
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = 1;  // the output: the window is one stream for all lanes
    const double* in;
    double* out[W];
    double* value[W];
    double m0[W], m1[W];

    template <std::size_t V>
    struct Carry {
        lp::Pack<V> v, m0, m1;
    };
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        return {lp::make_pack<V>([&](std::size_t k) { return *value[lane + k]; }),
                lp::make_pack<V>([&](std::size_t k) { return m0[lane + k]; }),
                lp::make_pack<V>([&](std::size_t k) { return m1[lane + k]; })};
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        for (std::size_t k = 0; k < V; ++k) *value[lane + k] = lp::lane<V>(c.v, k);
    }
    template <std::size_t V>
    void read(std::size_t, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in + i);
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.v = T::step(c.v, c.m0, c.m1, x[0]);
        y[0] = c.v;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(out[lane] + i, y[0]);
    }
};

// The lanes of a multi-series run: one option set for all, no history (every
// window holds exactly the step's new values).
template <class T, std::size_t W>
void run_series(const lanes::Batch<W, double, Params>& b) {
    SeriesKernel<T, W> k;
    for (std::size_t j = 0; j < W; ++j) {
        ensure(b.inputs[j][0].size() == b.steps && b.outputs[j][0].size() == b.steps,
               "smoothing: lanes of unequal step");
        k.in[j] = b.inputs[j][0].data();
        k.out[j] = b.outputs[j][0].data();
        k.value[j] = b.lanes[j];
    }
    k.m = b.params[0]->multipliers;
    lp::run_chains<W>(k, b.steps);
}

// The lanes of a multi-option run: every lane smooths the same series and the
// scheduler keeps the running lanes aligned, so lane 0's window serves all.
template <class T, std::size_t W>
void run_shared(const lanes::Batch<W, double, Params>& b) {
    ensure(b.inputs[0][0].size() == b.steps, "smoothing: window and outputs of unequal length");
    SharedKernel<T, W> k;
    k.in = b.inputs[0][0].data();
    for (std::size_t j = 0; j < W; ++j) {
        ensure(b.outputs[j][0].size() == b.steps, "smoothing: lanes of unequal step");
        k.out[j] = b.outputs[j][0].data();
        k.value[j] = b.lanes[j];
        k.m0[j] = b.params[j]->multipliers[0];
        k.m1[j] = b.params[j]->multipliers[1];
    }
    lp::run_chains<W>(k, b.steps);
}

}  // namespace kelvox::indicators::simd_indicators::smoothing
