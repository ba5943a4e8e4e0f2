// ZLEMA over N series or N periods at once on the lane runners. Each unit is
// seeded with the single-series seed (the value at position lag - 1); the
// steady phase runs in lanes, every lane doing exactly the single-series
// step, so each unit gets the bits a single-series call gives.
#pragma once
#include <array>
#include <cstdint>

#include "indicators/zlema/zlema.hpp"
#include "kernels/chains.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::zlema {

namespace lp = kernels::lane_packs;

// W lanes over their own windows as a chain kernel: lane k reads its new
// values at x[k] and the values `lag` positions earlier at y[k]. The
// de-lagged input alpha * (x + (x - y)) needs no chain and is formed along
// time before the transpose; the chain is the fused step alone.
template <std::size_t W>
struct ZlemaKernel : lp::RunningValue<W> {  // value: the record's zlema; factor: its per
    static constexpr std::size_t ins = 1, outs = 1;
    static constexpr std::size_t streams = 3;  // new values, lagged values, outputs
    const double* x[W];
    const double* y[W];
    double* out[W];
    double alpha[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&m)[1]) const {
        const lp::Pack<V> xi = lp::load<V>(x[lane] + i), yi = lp::load<V>(y[lane] + i);
        m[0] = lp::broadcast<V>(alpha[lane]) * (xi + (xi - yi));
    }
    template <std::size_t V>
    void step(lp::RunningCarry<V>& c, const lp::Pack<V> (&m)[1], lp::Pack<V> (&o)[1]) const {
        c.value = lp::fma(c.value, c.factor, m[0]);
        o[0] = c.value;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&o)[1]) const {
        lp::store<V>(out[lane] + i, o[0]);
    }
};

// The lane description of ZLEMA: the lane state is the running record.
struct ZlemaDriver : lanes::SpecFacts<1, IndicatorState, zlema::Options> {
    using Lane = zlema::State;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs) {
        const common::Slice x = in[0];
        const auto [alpha, per] = kernels::smoothing::ema_multipliers(p.period);
        return kernels::window_seed::after(zlema::State{x[p.lag - 1], per, alpha}, p.lag,
                                           common::allocate_outputs({x.size() - p.lag}));
    }

    // Each lane reads its own window: `lag` history values, then the step's
    // new values.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        ZlemaKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            Lane& st = b.lane(j);
            k.y[j] = b.input(j, 0).data();
            k.x[j] = b.new_values(j, 0);
            k.out[j] = b.output(j, 0).data();
            k.value[j] = &st.zlema;
            k.factor[j] = st.per;
            k.alpha[j] = st.multiplier;
        }
        lp::run_chains<W>(k, b.steps);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        return IndicatorState::create(in[0], lane, p.lag);
    }
};

}  // namespace kelvox::indicators::zlema

KELVOX_LANE_ENTRY_POINTS(zlema, ::kelvox::indicators::zlema::ZlemaDriver)
