// The roofing filter over N series or N option sets at once on the lane
// runners. Each unit warms up with the single-series warm-up
// (`State::init_state`, which also writes the high-pass values of the
// warm-up bars); the steady state runs as a chain kernel, every lane doing
// exactly the single-series step, so each unit gets the bits a
// single-series call gives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/roofingfilter/roofingfilter.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::roofingfilter {

namespace lp = kernels::lane_packs;

// What every lane kernel of the roofing step shares (the roofing filter's
// and the Hilbert transform's): N running values and the step's four
// constants per lane in the carry; lane k's window, which holds the last
// input the lane consumed and then the step's new values, and its high-pass
// gain, with which `read` forms the input term along time.
template <std::size_t W, std::size_t N>
struct StageLanes : lp::RunningValues<W, N, 4> {  // factor: alpha1, c2, c3, c1 * 0.5
    const double* in[W];
    double gain[W];

    void set_stages(std::size_t k, const double* window, const Multipliers& m) {
        const Factors<double> f = factors<double>(m);
        in[k] = window;
        gain[k] = m.second[1];
        this->factor[0][k] = f.alpha1;
        this->factor[1][k] = f.c2;
        this->factor[2][k] = f.c3;
        this->factor[3][k] = f.h;
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&t)[1]) const {
        const double* p = in[lane] + i;
        t[0] = highpass::change_term(lp::load<V>(p + 1), lp::load<V>(p), lp::broadcast<V>(gain[lane]));
    }
    template <std::size_t V>
    static Factors<lp::Pack<V>> stage_factors(const lp::RunningCarries<V, N, 4>& c) {
        return {c.factor[0], c.factor[1], c.factor[2], c.factor[3]};
    }
};

// W lanes as a chain kernel (Shared: one window for all lanes). The carry is
// the last high-pass value (the smoother's previous input too) and the
// smoother's last two values; Hp also writes the high-pass values.
template <std::size_t W, bool Shared, bool Hp>
struct RoofingKernel : StageLanes<W, 3> {  // value: hp, y1, y2
    static constexpr std::size_t ins = 1, outs = Hp ? 2 : 1;
    static constexpr std::size_t streams = (Shared ? 0 : 1) + outs;
    double* roofing[W];
    double* highpass[W];

    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 4>& c, const lp::Pack<V> (&t)[1], lp::Pack<V> (&y)[outs]) const {
        const Factors<lp::Pack<V>> f = this->template stage_factors<V>(c);
        const lp::Pack<V> prev_hp = c.value[0];
        y[0] = roofingfilter::step(c.value[0], c.value[1], c.value[2], prev_hp, t[0], f);
        if constexpr (Hp) y[1] = c.value[0];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        lp::store<V>(roofing[lane] + i, y[0]);
        if constexpr (Hp) lp::store<V>(highpass[lane] + i, y[1]);
    }
};

// The lane description of the roofing filter: the lane state is the running
// record; the inputs' last value and the smoother's copy of the high-pass
// value are set when the unit finishes.
struct RoofingDriver {
    static constexpr std::size_t inputs = 1;
    using State = IndicatorState;
    using Lane = roofingfilter::State;
    using Options = roofingfilter::Options;

    static lanes::Seed<Lane> seed(const common::Inputs<1>& in, const Params& p, common::OptionalOutputs sel) {
        const common::Slice x = in[0];
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({x.size() - p.warm}, sel, {x.size() - p.hp});
        s.lane = Lane::init_state(x, p.ss, p.hp, p.multipliers, std::span<double>(s.outputs[1]));
        s.lookback = 1;
        s.in_pos = p.warm;
        // The warm-up wrote the high-pass values of bars hp .. warm - 1.
        s.out_shift[1] = static_cast<std::int64_t>(p.warm - p.hp);
        return s;
    }

    template <std::size_t W, bool Shared, bool Hp>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        RoofingKernel<W, Shared, Hp> k;
        for (std::size_t j = 0; j < W; ++j) {
            Lane& st = b.lane(j);
            k.set_stages(j, b.input(Shared ? 0 : j, 0).data(), b.param(j).multipliers);
            k.roofing[j] = b.output(j, 0).data();
            k.highpass[j] = Hp ? b.output(j, 1).data() : nullptr;
            k.value[0][j] = &st.hp_state.y1;
            k.value[1][j] = &st.ss_state.y1;
            k.value[2][j] = &st.ss_state.y2;
        }
        lp::run_chains<W>(k, b.steps);
    }
    // Shared: every lane reads the same series, aligned by the scheduler.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        for (std::size_t k = 1; k < W; ++k)
            ensure(b.output(k, 1).empty() == b.output(0, 1).empty(),
                   "roofingfilter: optional output in some lanes only");
        lanes::on_flag(!b.output(0, 1).empty(), [&]<bool On>() { run_kernel<W, Shared, On>(b); });
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        lane.hp_state.prev_real = in[0].back();
        lane.ss_state.prev_real = lane.hp_state.y1;
        return State{p.multipliers, lane};
    }
};

}  // namespace kelvox::indicators::roofingfilter

KELVOX_LANE_ENTRY_POINTS(roofingfilter, ::kelvox::indicators::roofingfilter::RoofingDriver)
