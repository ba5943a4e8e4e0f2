// Bollinger bands over N series or N option pairs on the lane runners. Each
// unit is seeded with its window's sums; the lanes run STDDEV's window moves
// and floored deviation, each lane exactly the single-series step, and form
// the bands from it. The multi-asset seed is the single series' (plain
// squares), so those lanes equal single runs bit for bit; the multi-option
// seed fuses each square into its sum, so those lanes can differ from single
// runs in the last bits of the sum of squares.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "indicators/bbands/bbands.hpp"
#include "indicators/stddev/stddev_window_lanes.hpp"
#include "kernels/chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::bbands {

namespace lp = kernels::lane_packs;

// W windows as a chain kernel: STDDEV's moves along time, its sums and
// floored deviation on the transposed steps, then the bands. Lane k carries
// its record's sums, 1 / period and its width.
template <std::size_t W>
struct BandsKernel : lp::RunningValues<W, 2, 2>, lp::SlidingWindows<W> {
    static constexpr std::size_t ins = 2, outs = 3;
    static constexpr std::size_t streams = 5;  // enter, leave, three bands
    double* band[3][W];

    void bind(std::size_t k, stddev::State* s, double m, double width) {
        this->value[0][k] = &s->sum;
        this->value[1][k] = &s->sum_sq;
        this->factor[0][k] = m;
        this->factor[1][k] = width;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        stddev::window_lanes::window_moves<V>(this->template entering<V>(lane, i), this->template leaving<V>(lane, i), x);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[3]) const {
        c.value[0] = lp::add_first(c.value[0], x[0]);
        c.value[1] = c.value[1] + x[1];
        lp::Pack<V> mean;
        const lp::Pack<V> dev = stddev::window_lanes::window_deviation<V>(c.value[0], c.value[1], c.factor[0], mean);
        y[0] = lp::fma(-c.factor[1], dev, mean);
        y[1] = mean;
        y[2] = lp::fma(c.factor[1], dev, mean);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[3]) const {
#pragma GCC unroll 3
        for (std::size_t o = 0; o < 3; ++o) lp::store<V>(band[o][lane] + i, y[o]);
    }
};

struct BbandsDriver : lanes::SpecFacts<1, IndicatorState, bbands::Options> {
    using Lane = stddev::State;

    // Option pairs over one series: squares fused into the seed's sum.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        return unit(in[0], p, stddev::warm_up(in[0].data(), p.period));
    }
    // Series of one option pair: the single series' seed.
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<1>, N>& assets,
                                                       const Params& p, common::OptionalOutputs) {
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(assets[i][0], p, bbands::seed(assets[i][0].data(), p.period));
        return seeds;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        BandsKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            const Params& p = b.param(j);
            k.slide_over(j, b.input(j, 0).data(), p.period);
            for (std::size_t o = 0; o < 3; ++o) k.band[o][j] = b.output(j, o).data();
            k.bind(j, &b.lane(j), multiplier_for(p.period), p.value);
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.period, sums, multiplier_for(p.period), p.value);
    }

private:
    static lanes::Seed<Lane> unit(common::Slice x, const Params& p, const Lane& sums) {
        const std::size_t count = x.size() - p.period;
        return kernels::window_seed::after(sums, p.period, common::allocate_outputs({count, count, count}));
    }
};

}  // namespace kelvox::indicators::bbands

KELVOX_LANE_ENTRY_POINTS(bbands, ::kelvox::indicators::bbands::BbandsDriver)
