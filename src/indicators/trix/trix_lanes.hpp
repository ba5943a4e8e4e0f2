// TRIX over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series warm-up; the lanes run the single-series
// step (three fused smoothing steps, the rate after them), so every unit
// gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "core/internal_error.hpp"
#include "indicators/trix/trix.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::trix {

namespace lp = kernels::lane_packs;

// W chains of three EMAs, each lane stepping its carry through
// tema::stages; the rate and the selected combinations are formed after the
// chain from ema3 before and after the step and (with an optional output)
// ema1 and ema2.
template <std::size_t W, bool Tema, bool Dema, bool Ema>
struct ChainKernel : lp::RunningValues<W, 3, 2> {  // ema1, ema2, ema3; factors alpha, beta
    static constexpr bool Opt = Tema || Dema || Ema;
    static constexpr std::size_t ins = 1, outs = Opt ? 4 : 2;
    static constexpr std::size_t streams = 2 + Tema + Dema + Ema;
    const double* in[W];
    double* trix_out[W];
    double* tema_out[W];
    double* dema_out[W];
    double* ema_out[W];

    void bind(std::size_t k, tema::State* s) {
        this->value[0][k] = &s->dema_state.ema1;
        this->value[1][k] = &s->dema_state.ema2;
        this->value[2][k] = &s->ema3;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in[lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 2>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[outs]) const {
        y[0] = c.value[2];
        tema::stages(c.value[0], c.value[1], c.value[2], c.factor[0], c.factor[1], x[0]);
        y[1] = c.value[2];
        if constexpr (Opt) {
            y[2] = c.value[0];
            y[3] = c.value[1];
        }
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(trix_out[lane] + i, rate(y[1], y[0]));
        if constexpr (Tema) lp::store<V>(tema_out[lane] + i, tema::combine(y[2], y[3], y[1]));
        if constexpr (Dema) lp::store<V>(dema_out[lane] + i, dema::combine(y[2], y[3]));
        if constexpr (Ema) lp::store<V>(ema_out[lane] + i, y[2]);
    }
};

struct TrixDriver : lanes::SpecFacts<1, IndicatorState, trix::Options> {
    using Lane = tema::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::uint64_t n = x.size(), q = p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - (3 * q - 2)}, sel, {n - (3 * q - 3), n - (2 * q - 2), n - q});
        s.lane = init_state(x, q, s.outputs[1], s.outputs[2], s.outputs[3]);
        s.in_pos = 3 * q - 2;
        // The warm-up wrote the optional outputs' leading slots.
        s.out_shift[1] = 1;
        s.out_shift[2] = static_cast<std::int64_t>(q);
        s.out_shift[3] = static_cast<std::int64_t>(2 * q - 2);
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const auto which_of = [&](std::size_t k) {
            return (b.output(k, 1).empty() ? 0 : 4) | (b.output(k, 2).empty() ? 0 : 2) |
                   (b.output(k, 3).empty() ? 0 : 1);
        };
        const int which = which_of(0);
        for (std::size_t k = 1; k < W; ++k) ensure(which_of(k) == which, "trix: optional outputs in some lanes only");
        switch (which) {
            case 0: return run_chain<W, false, false, false>(b);
            case 1: return run_chain<W, false, false, true>(b);
            case 2: return run_chain<W, false, true, false>(b);
            case 3: return run_chain<W, false, true, true>(b);
            case 4: return run_chain<W, true, false, false>(b);
            case 5: return run_chain<W, true, false, true>(b);
            case 6: return run_chain<W, true, true, false>(b);
            default: return run_chain<W, true, true, true>(b);
        }
    }

    static State finish(const common::Inputs<1>&, const Params& p, Lane&& lane) {
        return IndicatorState{lane, ema::multipliers_for(p.period)};
    }

private:
    template <std::size_t W, bool Tema, bool Dema, bool Ema>
    static void run_chain(const lanes::Batch<W, Lane, Params>& b) {
        ChainKernel<W, Tema, Dema, Ema> k;
        for (std::size_t j = 0; j < W; ++j) {
            const auto [alpha, beta] = ema::multipliers_for(b.param(j).period);
            k.in[j] = b.input(j, 0).data();
            k.trix_out[j] = b.output(j, 0).data();
            k.tema_out[j] = Tema ? b.output(j, 1).data() : nullptr;
            k.dema_out[j] = Dema ? b.output(j, 2).data() : nullptr;
            k.ema_out[j] = Ema ? b.output(j, 3).data() : nullptr;
            k.factor[0][j] = alpha;
            k.factor[1][j] = beta;
            k.bind(j, &b.lane(j));
        }
        lp::run_chains<W>(k, b.steps);
    }
};

}  // namespace kelvox::indicators::trix

KELVOX_LANE_ENTRY_POINTS(trix, ::kelvox::indicators::trix::TrixDriver)
