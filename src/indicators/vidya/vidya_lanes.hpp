// VIDYA over N series or N option sets at once on the lane runners. Each
// unit is seeded with the single-series warm-up, which writes its seed and
// the short outputs before input p; the lanes run the steady state, every
// lane doing exactly the single-series step (vidya::step), so each unit
// gets the bits a single-series call gives. The lane state is the record
// itself: the chain kernel gathers its five running values into packs and
// scatters them back.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/vidya/vidya.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::vidya {

namespace lane {

namespace lp = kernels::lane_packs;

// W lanes as a chain kernel. Lane k reads its new values from enter[k], the
// values leaving its short window from leave_s[k] and its long window from
// leave_l[k]; the moves of both windows are formed along time before the
// transpose, the sums, deviations and the average run across the lanes.
// With Optional the means and deviations come out too (a null window is
// not written).
template <std::size_t W, bool Optional>
struct Kernel : lp::RunningValues<W, 5, 3> {  // values: the four sums, the average; factors: ms, ml, alpha
    static constexpr std::size_t ins = 5, outs = Optional ? 5 : 1;
    static constexpr std::size_t streams = 3 + outs;  // enter, two leaving, outputs
    const double* enter[W];
    const double* leave_s[W];
    const double* leave_l[W];
    double* out[outs][W];

    // Points lane k at its record, its window w (p history values, then the
    // new ones) and its output windows.
    void set_lane(std::size_t k, State& st, const Params& pa, const double* w, const Windows& o) {
        this->value[0][k] = &st.short_state.sum;
        this->value[1][k] = &st.short_state.sum_sq;
        this->value[2][k] = &st.long_state.sum;
        this->value[3][k] = &st.long_state.sum_sq;
        this->value[4][k] = &st.prev_vidya;
        this->factor[0][k] = pa.short_multiplier;
        this->factor[1][k] = pa.long_multiplier;
        this->factor[2][k] = pa.alpha;
        enter[k] = w + pa.long_period;
        leave_s[k] = w + (pa.long_period - pa.short_period);
        leave_l[k] = w;
        out[0][k] = o.vidya;
        if constexpr (Optional) {
            out[1][k] = o.short_sma;
            out[2][k] = o.long_sma;
            out[3][k] = o.short_stddev;
            out[4][k] = o.long_stddev;
        }
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[5]) const {
        const lp::Pack<V> in = lp::load<V>(enter[lane] + i);
        moves(in, lp::load<V>(leave_s[lane] + i), x[0], x[1]);
        moves(in, lp::load<V>(leave_l[lane] + i), x[2], x[3]);
        x[4] = in;
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 5, 3>& c, const lp::Pack<V> (&x)[5], lp::Pack<V> (&y)[outs]) const {
        lp::Pack<V> mean_s, sd_s, mean_l, sd_l;
        c.value[4] = vidya::step(c.value[0], c.value[1], c.value[2], c.value[3], c.value[4], x[4], x[0], x[1], x[2],
                                 x[3], c.factor[0], c.factor[1], c.factor[2], mean_s, sd_s, mean_l, sd_l);
        y[0] = c.value[4];
        if constexpr (Optional) {
            y[1] = mean_s;
            y[2] = mean_l;
            y[3] = sd_s;
            y[4] = sd_l;
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(out[0][lane] + i, y[0]);
        if constexpr (Optional) {
#pragma GCC unroll 4
            for (std::size_t o = 1; o < outs; ++o)
                if (out[o][lane]) lp::store<V>(out[o][lane] + i, y[o]);
        }
    }
};

}  // namespace lane

struct VidyaDriver : lanes::SpecFacts<1, IndicatorState, vidya::Options> {
    using Lane = vidya::State;

    // The warm-up writes the seed and the short outputs before input p; the
    // lanes write from input p on: vidya from its slot 1, the short outputs
    // from slot p - s, the long ones from slot 0.
    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.outputs = allocate(x.size(), p, sel);
        s.lane = Lane::init_state(p.short_period, p.long_period, x, std::span<double>(s.outputs[0]),
                                  std::span<double>(s.outputs[1]), std::span<double>(s.outputs[3]), p.alpha);
        s.out_pos = 1;
        const std::int64_t short_shift = static_cast<std::int64_t>(p.long_period - p.short_period) - 1;
        s.out_shift = {0, short_shift, -1, short_shift, -1};
        s.lookback = p.long_period;
        s.in_pos = p.long_period;
        return s;
    }

    // A lane with an optional output unselected (or without slots) leaves it
    // unwritten.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        bool optional = false;
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.param(k).short_period >= 1 && b.param(k).short_period <= b.param(k).long_period,
                   "vidya: short period outside 1 .. long period");
        for (std::size_t o = 1; o < 5; ++o) optional = optional || b.any_output(o);
        lanes::on_flag(optional, [&]<bool On>() { run_kernel<W, On>(b); });
    }

    template <std::size_t W, bool Optional>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        lane::Kernel<W, Optional> k;
        for (std::size_t j = 0; j < W; ++j)
            k.set_lane(j, b.lane(j), b.param(j), b.input(j, 0).data(),
                       Windows{b.output(j, 0).data(), b.output_or_null(j, 1), b.output_or_null(j, 2),
                               b.output_or_null(j, 3), b.output_or_null(j, 4)});
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& st) {
        return IndicatorState::create(in[0], st, p);
    }
};

}  // namespace kelvox::indicators::vidya

KELVOX_LANE_ENTRY_POINTS(vidya, ::kelvox::indicators::vidya::VidyaDriver)
