// Elder-ray over N series or N periods at once on the lane runners. A
// multi-series run warms all EMAs up together in lanes (the EMA's lane
// warm-up), a multi-option run each option set with the single-series
// warm-up; the steady state runs in lanes, every lane doing exactly the
// single-series step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>

#include "core/internal_error.hpp"
#include "indicators/elderray/elderray.hpp"
#include "kernels/chains.hpp"
#include "kernels/smoothings.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::elderray {

namespace lp = kernels::lane_packs;

// W EMAs of the close, each lane with its own multipliers; only the fused
// step is chained. alpha * close is formed along time before the transpose,
// the two powers after it from the lane's high and low.
template <std::size_t W, bool Ema>
struct PowerKernel : lp::RunningValues<W, 1, 1> {  // value: the EMA; factor: 1 - alpha
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = 5 + Ema;  // high, low, close, bull, bear[, ema]
    const double* high[W];
    const double* low[W];
    const double* close[W];
    double* bull[W];
    double* bear[W];
    double* ema_out[W];
    double alpha[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::broadcast<V>(alpha[lane]) * lp::load<V>(close[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 1, 1>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.value[0] = lp::fma(c.value[0], c.factor[0], x[0]);
        y[0] = c.value[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        lp::store<V>(bull[lane] + i, lp::load<V>(high[lane] + i) - y[0]);
        lp::store<V>(bear[lane] + i, lp::load<V>(low[lane] + i) - y[0]);
        if constexpr (Ema) lp::store<V>(ema_out[lane] + i, y[0]);
    }
};

struct ElderRayDriver : lanes::SpecFacts<3, IndicatorState, elderray::Options> {
    using Lane = double;

    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const auto [alpha, beta] = kernels::smoothing::ema_multipliers(p.period);
        return unit(in, p, kernels::smoothing::ema_warm_up(in[2], p.period, alpha, beta), sel);
    }
    template <std::size_t N>
    static std::array<lanes::Seed<Lane>, N> seed_assets(const std::array<common::Inputs<3>, N>& assets,
                                                       const Params& p, common::OptionalOutputs sel) {
        std::array<common::Slice, N> closes;
        for (std::size_t i = 0; i < N; ++i) closes[i] = assets[i][2];
        const auto warm = kernels::smoothing::ema_warm_ups<N>(closes, p.period);
        std::array<lanes::Seed<Lane>, N> seeds;
        for (std::size_t i = 0; i < N; ++i) seeds[i] = unit(assets[i], p, warm.values[i], sel);
        return seeds;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        for (std::size_t k = 1; k < W; ++k)
            ensure(b.output(k, 2).empty() == b.output(0, 2).empty(), "elderray: optional output in some lanes only");
        lanes::on_flag(!b.output(0, 2).empty(), [&]<bool On>() { run_powers<W, On>(b); });
    }

    static State finish(const common::Inputs<3>&, const Params& p, Lane&& value) {
        return IndicatorState{kernels::smoothing::ema_multipliers(p.period), value};
    }

private:
    // A unit that joins after `period` bars, with no history.
    static lanes::Seed<Lane> unit(const common::Inputs<3>& in, const Params& p, double value,
                                  common::OptionalOutputs sel) {
        const std::size_t count = in[0].size() - p.period;
        lanes::Seed<Lane> s;
        s.lane = value;
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({count, count}, sel, {count});
        return s;
    }

    template <std::size_t W, bool Ema>
    static void run_powers(const lanes::Batch<W, Lane, Params>& b) {
        PowerKernel<W, Ema> k;
        for (std::size_t j = 0; j < W; ++j) {
            const auto [alpha, beta] = kernels::smoothing::ema_multipliers(b.param(j).period);
            k.high[j] = b.input(j, 0).data();
            k.low[j] = b.input(j, 1).data();
            k.close[j] = b.input(j, 2).data();
            k.bull[j] = b.output(j, 0).data();
            k.bear[j] = b.output(j, 1).data();
            k.ema_out[j] = Ema ? b.output(j, 2).data() : nullptr;
            k.alpha[j] = alpha;
            k.factor[0][j] = beta;
            k.value[0][j] = &b.lane(j);
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::elderray

KELVOX_LANE_ENTRY_POINTS(elderray, ::kelvox::indicators::elderray::ElderRayDriver)
