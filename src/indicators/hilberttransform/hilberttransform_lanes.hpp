// The Hilbert transform over N series or N option sets at once on the lane
// runners. Each unit warms up with the single-series warm-up
// (`State::init_state`: the roofing warm-up and the seven bars that fill the
// ring); the steady state runs as a chain kernel, every lane doing exactly
// the single-series step, so each unit gets the bits a single-series call
// gives. A finished unit's ring is written as the single-series run leaves
// it, so its state is the single-series state too.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/hilberttransform/hilberttransform.hpp"
#include "indicators/roofingfilter/roofingfilter_lanes.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::hilberttransform {

namespace lp = kernels::lane_packs;

// What a lane carries: the last high-pass value and the roofing values by
// age, r[0] the newest (the smoother's last two values are r[0] and r[1]).
struct Lane {
    double hp = 0.0;
    std::array<double, taps> r{};
};

// W lanes as a chain kernel. Lane k's window holds the last input the lane
// consumed, then the step's new values (Shared: one window for all lanes);
// the high-pass input term is formed along time. Outputs in order: in_phase,
// quadrature, then roofing (Roof) and highpass (Hp).
template <std::size_t W, bool Shared, bool Roof, bool Hp>
struct HilbertKernel : roofingfilter::StageLanes<W, 1 + taps> {  // value: hp, r[0 .. 7)
    static constexpr std::size_t ins = 1, outs = 2 + (Roof ? 1 : 0) + (Hp ? 1 : 0);
    static constexpr std::size_t streams = (Shared ? 0 : 1) + outs;
    double* out[outs][W];

    template <std::size_t V>
    void step(lp::RunningCarries<V, 1 + taps, 4>& c, const lp::Pack<V> (&t)[1], lp::Pack<V> (&y)[outs]) const {
        using P = lp::Pack<V>;
        const roofingfilter::Factors<P> f = this->template stage_factors<V>(c);
        const P prev_hp = c.value[0];
        P y1 = c.value[1], y2 = c.value[2];
        const P roof = roofingfilter::step(c.value[0], y1, y2, prev_hp, t[0], f);
        P r[taps];
        for (std::size_t k = 0; k < taps; ++k) r[k] = c.value[1 + k];
        push(r, roof);
        for (std::size_t k = 0; k < taps; ++k) c.value[1 + k] = r[k];
        y[0] = in_phase(r);
        y[1] = quadrature(r);
        if constexpr (Roof) y[2] = roof;
        if constexpr (Hp) y[outs - 1] = c.value[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        for (std::size_t o = 0; o < outs; ++o) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

// The lane description of the Hilbert transform.
struct HilbertDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = hilberttransform::Lane;
    using Options = hilberttransform::Options;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        const std::size_t n = x.size(), steady = n - p.warm - taps;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({steady, steady}, sel, {n - p.warm, n - p.hp});
        const hilberttransform::State st = hilberttransform::State::init_state(
            x, p.ss, p.hp, p.multipliers, std::span<double>(s.outputs[2]), std::span<double>(s.outputs[3]));
        s.lane.hp = st.rf_state.hp_state.y1;
        s.lane.r = st.by_age();
        s.lookback = 1;
        s.in_pos = p.warm + taps;
        // The warm-up wrote the first seven roofing values and the high-pass
        // values of bars hp .. warm + 6.
        s.out_shift[2] = static_cast<std::int64_t>(taps);
        s.out_shift[3] = static_cast<std::int64_t>(p.warm + taps - p.hp);
        return s;
    }

    template <std::size_t W, bool Shared, bool Roof, bool Hp>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        using K = HilbertKernel<W, Shared, Roof, Hp>;
        K k;
        for (std::size_t j = 0; j < W; ++j) {
            Lane& st = b.lane(j);
            k.set_stages(j, b.input(Shared ? 0 : j, 0).data(), b.param(j).multipliers);
            k.out[0][j] = b.output(j, 0).data();
            k.out[1][j] = b.output(j, 1).data();
            if constexpr (Roof) k.out[2][j] = b.output(j, 2).data();
            if constexpr (Hp) k.out[K::outs - 1][j] = b.output(j, 3).data();
            k.value[0][j] = &st.hp;
            for (std::size_t a = 0; a < taps; ++a) k.value[1 + a][j] = &st.r[a];
        }
        lp::run_chains<W>(k, b.steps);
    }
    // Shared: every lane reads the same series, aligned by the scheduler.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool roof = !b.output(0, 2).empty(), hp = !b.output(0, 3).empty();
        for (std::size_t k = 1; k < W; ++k)
            ensure(b.output(k, 2).empty() != roof && b.output(k, 3).empty() != hp,
                   "hilberttransform: optional outputs in some lanes only");
        if (roof && hp)
            run_kernel<W, Shared, true, true>(b);
        else if (roof)
            run_kernel<W, Shared, true, false>(b);
        else if (hp)
            run_kernel<W, Shared, false, true>(b);
        else
            run_kernel<W, Shared, false, false>(b);
    }

    // The state a single-series run over the unit's series ends with: its
    // ring advanced by one slot per bar after the warm-up's seven.
    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        const common::Slice x = in[0];
        hilberttransform::State st;
        st.rf_state.hp_state = {lane.hp, x.back()};
        st.rf_state.ss_state = {lane.r[0], lane.r[1], lane.hp};
        st.buffer.count = taps;
        st.set_ring(lane.r, (x.size() - p.warm) % taps);
        return State{st, p.multipliers};
    }
};

}  // namespace kelvox::indicators::hilberttransform

KELVOX_LANE_ENTRY_POINTS(hilberttransform, ::kelvox::indicators::hilberttransform::HilbertDriver)
