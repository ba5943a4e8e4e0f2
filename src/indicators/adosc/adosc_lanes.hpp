// ADOSC over N series or N option sets on the lane runners. Each unit warms
// up with the single-series warm-up (bars 0 .. L - 2) and joins at bar
// L - 1; the lanes then run the lane step: the line's addition formed along
// time (kernels/ad_line.hpp: the product rounded before the add, a range
// below 2^-52 or NaN adds nothing), one add on the chain, then the two
// averages as in a single-series run. So the lanes may differ from a
// single-series run in the last bits from bar L - 1 on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/adosc/adosc.hpp"
#include "kernels/ad_line.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::adosc {

namespace lp = kernels::lane_packs;

// W lanes of ADOSC as a chain kernel. Lane k reads its own bars (Shared: the
// one series of a multi-option run, for every lane) and writes adosc; with
// Opt also its averages and line, each where the unit asked for it (a test
// per block of steps, not per step). The running values are the lanes'
// records; the multipliers are per lane.
template <std::size_t W, bool Shared, bool Opt>
struct AdoscKernel : lp::RunningValues<W, 3, 4> {  // ad, short_ema, long_ema; a_s, 1 - a_s, a_l, 1 - a_l
    static constexpr std::size_t ins = 1, outs = Opt ? 4 : 1;
    static constexpr std::size_t M = Shared ? 1 : W;
    // A shared series is one stream for all lanes.
    static constexpr std::size_t streams = (Shared ? 0 : 4) + outs;
    // Separate series: a line of each of the four arrays per lane at a time,
    // the lanes skewed (see chains.hpp). A shared series needs neither.
    static constexpr std::size_t block_steps = Shared ? 0 : 8, lane_skew = 24;
    const double* high[M];
    const double* low[M];
    const double* close[M];
    const double* volume[M];
    double* out[outs][W];  // adosc, then short_ema, long_ema, ad (null: not asked for)

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        const std::size_t u = Shared ? 0 : lane;
        x[0] = kernels::ad_line::lane_increment(lp::load<V>(high[u] + i), lp::load<V>(low[u] + i),
                                                lp::load<V>(close[u] + i), lp::load<V>(volume[u] + i));
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 4>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[outs]) const {
        c.value[0] = c.value[0] + x[0];
        smooth(c.value[1], c.value[2], c.value[0], c.factor[0], c.factor[1], c.factor[2], c.factor[3]);
        y[0] = c.value[1] - c.value[2];
        if constexpr (Opt) {
            y[1] = c.value[1];
            y[2] = c.value[2];
            y[3] = c.value[0];
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(out[0][lane] + i, y[0]);
        if constexpr (Opt)
            for (std::size_t o = 1; o < outs; ++o)
                if (out[o][lane]) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

struct AdoscDriver : lanes::SpecFacts<4, IndicatorState, adosc::Options> {
    using Lane = adosc::State;

    // The single-series warm-up; the unit joins at bar L - 1. Its short
    // average and line vectors hold the warm-up's values ahead of the
    // lanes' slots.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs sel) {
        const std::uint64_t s = p.short_period, l = p.long_period;
        ensure(s >= 1 && s < l, "adosc: lanes for options that failed their test");
        const std::size_t n = in[0].size();
        lanes::Seed<Lane> seed;
        seed.outputs = common::allocate_outputs({n - l + 1}, sel, {n - s, n - l + 1, n});
        seed.lane = adosc::State::init_state(in[0], in[1], in[2], in[3], s, l, seed.outputs[1], seed.outputs[3]);
        seed.in_pos = l - 1;
        seed.out_shift[1] = static_cast<std::int64_t>(l - 1 - s);
        seed.out_shift[3] = static_cast<std::int64_t>(l - 1);
        return seed;
    }

    // Shared: option sets of one series, every lane reading lane 0's bars.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if (!Shared && b.steps >= kernels::ad_line::units_from) {
            for (std::size_t j = 0; j < W; ++j) run_alone(b, j);
            return;
        }
        const bool optional = b.any_output(1) || b.any_output(2) || b.any_output(3);
        lanes::on_flag(optional, [&]<bool On>() { run_kernel<W, Shared, On>(b); });
    }

    static State finish(const common::Inputs<4>&, const Params& p, Lane&& lane) {
        return State{multipliers_for(p), lane};
    }

private:
    // Lane j's long series alone, by the lanes' rule.
    template <std::size_t W>
    [[gnu::noinline]] static void run_alone(const lanes::Batch<W, Lane, Params>& b, std::size_t j) {
        double* o[4];
        for (std::size_t k = 0; k < 4; ++k) o[k] = b.output_or_null(j, k);
        Lane& st = b.lane(j);
        double s = st.short_ema, g = st.long_ema;
        const Multipliers m = multipliers_for(b.param(j));
        const double a_s = m[0][0], b_s = m[0][1], a_l = m[1][0], b_l = m[1][1];
        st.ad = kernels::ad_line::lane_bars(st.ad, b.input(j, 0).data(), b.input(j, 1).data(), b.input(j, 2).data(),
                                            b.input(j, 3).data(), b.steps, [&](std::size_t i, double ad) {
                                                smooth(s, g, ad, a_s, b_s, a_l, b_l);
                                                o[0][i] = s - g;
                                                if (o[1]) o[1][i] = s;
                                                if (o[2]) o[2][i] = g;
                                                if (o[3]) o[3][i] = ad;
                                            });
        st.short_ema = s;
        st.long_ema = g;
    }

    // Opt: some unit writes an optional output (each where it asked).
    template <std::size_t W, bool Shared, bool Opt>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        AdoscKernel<W, Shared, Opt> k;
        for (std::size_t j = 0; j < k.M; ++j) {
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.close[j] = b.input(j, 2).data();
            k.volume[j] = b.input(j, 3).data();
        }
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t o = 0; o < k.outs; ++o) k.out[o][j] = b.output_or_null(j, o);
            Lane& st = b.lane(j);
            k.value[0][j] = &st.ad;
            k.value[1][j] = &st.short_ema;
            k.value[2][j] = &st.long_ema;
            const Multipliers m = multipliers_for(b.param(j));
            k.factor[0][j] = m[0][0];
            k.factor[1][j] = m[0][1];
            k.factor[2][j] = m[1][0];
            k.factor[3][j] = m[1][1];
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::adosc

KELVOX_LANE_ENTRY_POINTS(adosc, ::kelvox::indicators::adosc::AdoscDriver)
