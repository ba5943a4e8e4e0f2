// AD over N series on the lane runner: every series joins at its first bar
// with a total of 0. The lanes form each bar's addition along time (the lane
// step of kernels/ad_line.hpp: the product rounded before the add, a range
// below 2^-52 or NaN adds nothing), so their values may differ from a
// single-series run in the last bits. AD has no multi-option path.
#pragma once
#include <cstddef>

#include "indicators/ad/ad.hpp"
#include "kernels/ad_line.hpp"
#include "kernels/total_chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::ad {

namespace lp = kernels::lane_packs;

// W series, four arrays each: lane k reads its bars and writes its line.
// The chain is one add per bar; the weights run along time before it.
template <std::size_t W>
struct AdKernel : lp::TotalKernel<W> {  // value[k]: lane k's total
    static constexpr std::size_t streams = 5;  // high, low, close, volume, the line
    // A line of each array per lane at a time, the lanes skewed (arrays of
    // NumPy share their page offsets).
    static constexpr std::size_t block_steps = 8, lane_skew = 24;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    const double* volume[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = kernels::ad_line::lane_increment(lp::load<V>(high[lane] + i), lp::load<V>(low[lane] + i),
                                                lp::load<V>(close[lane] + i), lp::load<V>(volume[lane] + i));
    }
};

struct AdDriver : lanes::SpecFacts<4, IndicatorState, ad::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params&, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = 0.0;
        s.outputs = common::allocate_outputs({in[0].size()});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if (b.steps >= kernels::ad_line::units_from) {
            for (std::size_t j = 0; j < W; ++j) run_alone(b, j);
            return;
        }
        AdKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.close[j] = b.input(j, 2).data();
            k.volume[j] = b.input(j, 3).data();
            k.out[j] = b.output(j, 0).data();
            k.value[j] = &b.lane(j);
            k.factor[j] = 0.0;
        }
        lp::run_chains<W>(k, b.steps);
    }

    // Lane j's long series alone, by the lanes' rule.
    template <std::size_t W>
    [[gnu::noinline]] static void run_alone(const lanes::Batch<W, Lane, Params>& b, std::size_t j) {
        double* o = b.output(j, 0).data();
        b.lane(j) = kernels::ad_line::lane_bars(b.lane(j), b.input(j, 0).data(), b.input(j, 1).data(),
                                                b.input(j, 2).data(), b.input(j, 3).data(), b.steps,
                                                [o](std::size_t i, double v) { o[i] = v; });
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& total) { return State{total}; }
};

}  // namespace kelvox::indicators::ad

KELVOX_LANE_ENTRY_POINTS(ad, ::kelvox::indicators::ad::AdDriver)
