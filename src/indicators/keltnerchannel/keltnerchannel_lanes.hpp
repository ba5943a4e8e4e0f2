// The Keltner channel over N option sets on the lane runners: each set is
// seeded with the single-series warm-up; the lanes run the steady step
// (keltnerchannel::step_from_range), each lane the single-series operations
// except for the true range, which the lanes take by the extremes,
// maxNum(h, pc) - minNum(l, pc): the single-series value on every bar with
// low <= high and no NaN (h = 1, l = 3, pc = 2 gives 0 here, 1 there).
// Every lane reads the one series. Over N series the channel runs the
// single-series computation per series in the caller's order, after the
// single-series checks (`KeltnerChannelSeries`).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "indicators/keltnerchannel/keltnerchannel.hpp"
#include "kernels/chains.hpp"
#include "kernels/true_range.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::keltnerchannel {

namespace lp = kernels::lane_packs;

// W option sets over one series as a chain kernel. Carries: the average, the
// average true range and the previous close; per lane 1 - alpha, alpha, m,
// 1 - m and the step. With Optional the atr and true range come out too (a
// null window is not written).
template <std::size_t W, bool Optional>
struct Kernel : lp::RunningValues<W, 3, 5> {
    static constexpr std::size_t ins = 3, outs = Optional ? 5 : 3;
    static constexpr std::size_t streams = outs;  // the lanes share the one series
    const double* bar[3][W];
    double* out[5][W];

    void set_lane(std::size_t k, State& st, const IndicatorState::Multipliers& mult, double width,
                  const std::array<const double*, 3>& series, const std::array<double*, 5>& windows) {
        this->value[0][k] = &st.ema;
        this->value[1][k] = &st.atr_state.atr;
        this->value[2][k] = &st.atr_state.prev_close;
        this->factor[0][k] = mult.second.second;
        this->factor[1][k] = mult.second.first;
        this->factor[2][k] = mult.first.first;
        this->factor[3][k] = mult.first.second;
        this->factor[4][k] = width;
        for (std::size_t s = 0; s < 3; ++s) bar[s][k] = series[s];
        for (std::size_t o = 0; o < 5; ++o) out[o][k] = windows[o];
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[3]) const {
#pragma GCC unroll 3
        for (std::size_t s = 0; s < 3; ++s) x[s] = lp::load<V>(bar[s][lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 5>& c, const lp::Pack<V> (&x)[3], lp::Pack<V> (&y)[outs]) const {
        // The lanes' true range: maxNum(h, pc) - minNum(l, pc).
        const lp::Pack<V> tr = kernels::true_range::by_extremes(x[0], x[1], c.value[2]);
        const lp::Pack<V> w = keltnerchannel::step_from_range(c.value[0], c.value[1], c.value[2], tr, x[2], c.factor[0],
                                                              c.factor[1], c.factor[2], c.factor[3], c.factor[4]);
        y[0] = c.value[0] - w;
        y[1] = c.value[0];
        y[2] = c.value[0] + w;
        if constexpr (Optional) {
            y[3] = c.value[1];
            y[4] = tr;
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
#pragma GCC unroll 5
        for (std::size_t o = 0; o < outs; ++o)
            if (o < 3 || out[o][lane]) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

// N option sets over one series in lanes.
struct KeltnerChannelDriver : lanes::SpecFacts<3, IndicatorState, keltnerchannel::Options> {
    using Lane = keltnerchannel::State;

    // The warm-up writes the true ranges of bars 1 .. p - 1; the lanes write
    // from bar p on (the true ranges from their slot p - 1).
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size(), m = n - p.period;
        const Multipliers mult = multipliers_for(p.period);
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({m, m, m}, sel, {m, n - 1});
        s.lane = Lane::init_state(in, p.period, mult.second.first, mult.second.second, std::span<double>(s.outputs[4]));
        s.lookback = 0;
        s.in_pos = p.period;
        s.out_pos = 0;
        s.out_shift = {0, 0, 0, 0, static_cast<std::int64_t>(p.period) - 1};
        return s;
    }

    // One selection for every lane: the kernel with the optional outputs
    // when the atr or the true range is requested.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        lanes::on_flag(b.any_output(3) || b.any_output(4), [&]<bool On>() { run_kernel<W, On>(b); });
    }

    template <std::size_t W, bool Optional>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<W, Optional> k;
        for (std::size_t j = 0; j < W; ++j) {
            std::array<double*, 5> w{};
            for (std::size_t o = 0; o < 5; ++o) w[o] = b.output_or_null(j, o);
            k.set_lane(j, b.lane(j), multipliers_for(b.param(j).period), b.param(j).value,
                       {b.input(j, 0).data(), b.input(j, 1).data(), b.input(j, 2).data()}, w);
        }
        kernels::lane_packs::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& st) {
        return IndicatorState{multipliers_for(p.period), st, p.value};
    }
};

// One option pair over N series: the single-series computation of each
// series in turn, after the single-series checks (the options first, then
// each series in the caller's order; the first error ends the call).
struct KeltnerChannelSeries {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = bool;  // no lanes
    using Options = keltnerchannel::Options;
    static constexpr bool range_first = true;

    static std::pair<common::Outputs, State> whole(const common::Inputs<3>& in, const Options::Params& p,
                                                   common::OptionalOutputs sel) {
        return compute(in, p, sel);
    }
};

}  // namespace kelvox::indicators::keltnerchannel

KELVOX_LANE_ENTRY_POINTS(keltnerchannel, ::kelvox::indicators::keltnerchannel::KeltnerChannelSeries,
                         ::kelvox::indicators::keltnerchannel::KeltnerChannelDriver)
