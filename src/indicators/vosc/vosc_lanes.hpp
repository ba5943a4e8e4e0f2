// VOSC over N series or N option sets at once on the lane runners. Each unit
// is seeded with the single-series warm-up (which also writes the short
// means it covers); the lanes run the single-series step, so every unit gets
// the bits a single-series call gives.
#pragma once
#include <span>

#include "core/internal_error.hpp"
#include "indicators/vosc/vosc.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vosc {

namespace lp = kernels::lane_packs;

// W pairs of window sums; only the two adds are chained. The entering value
// minus each leaving value is formed along time before the transpose, the
// means and the oscillator after it. `Short` and `Long` write the means.
template <std::size_t W, bool Short, bool Long>
struct SumsKernel : lp::RunningValues<W, 2>, lp::SlidingWindows<W> {  // windows: the long ones
    static constexpr std::size_t ins = 2, outs = 2;
    static constexpr std::size_t streams = 4 + Short + Long;  // enter, two leaving, vosc[, means]
    const double* short_leave[W];
    double* vosc_out[W];
    double* short_sma[W];
    double* long_sma[W];
    double short_multiplier[W], long_multiplier[W];

    void bind(std::size_t k, State* s) {
        this->value[0][k] = &s->short_sum;
        this->value[1][k] = &s->long_sum;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        const lp::Pack<V> enter = this->template entering<V>(lane, i);
        x[0] = enter - lp::load<V>(short_leave[lane] + i);
        x[1] = enter - this->template leaving<V>(lane, i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[2]) const {
        c.value[1] = c.value[1] + x[1];
        c.value[0] = c.value[0] + x[0];
        y[0] = c.value[0];
        y[1] = c.value[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        const lp::Pack<V> long_avg = lp::broadcast<V>(long_multiplier[lane]) * y[1];
        const lp::Pack<V> short_avg = lp::broadcast<V>(short_multiplier[lane]) * y[0];
        lp::store<V>(vosc_out[lane] + i, oscillator(short_avg, long_avg));
        if constexpr (Short) lp::store<V>(short_sma[lane] + i, short_avg);
        if constexpr (Long) lp::store<V>(long_sma[lane] + i, long_avg);
    }
};

struct VoscDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = vosc::State;
    using Options = vosc::Options;
    using Params = Options::Params;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::uint64_t s = p.short_period, lp_ = p.long_period;
        lanes::Seed<Lane> seed;
        seed.outputs = common::allocate_outputs({x.size() - lp_}, sel, {x.size() - s, x.size() - lp_});
        seed.lane = Lane::init_state(s, lp_, x, seed.outputs[1].empty() ? nullptr : seed.outputs[1].data());
        seed.lookback = lp_;
        seed.in_pos = lp_;
        // The warm-up wrote the short means of inputs s .. p - 1.
        seed.out_shift[1] = static_cast<std::int64_t>(lp_ - s);
        return seed;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool with_short = !b.output(0, 1).empty(), with_long = !b.output(0, 2).empty();
        if (with_short && with_long)
            run_sums<W, true, true>(b);
        else if (with_short)
            run_sums<W, true, false>(b);
        else if (with_long)
            run_sums<W, false, true>(b);
        else
            run_sums<W, false, false>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& sums) {
        return IndicatorState::create(in[0], p.short_period, p.long_period, sums, multiplier_for(p.short_period),
                                      multiplier_for(p.long_period));
    }

private:
    template <std::size_t W, bool Short, bool Long>
    static void run_sums(const lanes::Batch<W, Lane, Params>& b) {
        SumsKernel<W, Short, Long> k;
        for (std::size_t j = 0; j < W; ++j) {
            const Params& p = b.param(j);
            k.slide_over(j, b.input(j, 0).data(), p.long_period);
            k.short_leave[j] = b.input(j, 0).data() + (p.long_period - p.short_period);
            k.vosc_out[j] = b.output(j, 0).data();
            k.short_sma[j] = Short ? b.output_or_null(j, 1) : nullptr;
            k.long_sma[j] = Long ? b.output_or_null(j, 2) : nullptr;
            ensure((!Short || k.short_sma[j]) && (!Long || k.long_sma[j]), "vosc: mean window missing");
            k.short_multiplier[j] = multiplier_for(p.short_period);
            k.long_multiplier[j] = multiplier_for(p.long_period);
            k.bind(j, &b.lane(j));
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::vosc

KELVOX_LANE_ENTRY_POINTS(vosc, ::kelvox::indicators::vosc::VoscDriver)
