// The roofing filter over N series or N option sets at once on the lane
// runners. Each unit warms up with the single-series warm-up
// (`State::init_state`, which also writes the high-pass values of the
// warm-up bars); the steady state runs as a chain kernel, every lane doing
// exactly the single-series step, so each unit gets the bits a
// single-series call gives.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/roofingfilter/roofingfilter.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::roofingfilter {

namespace lp = kernels::lane_packs;

// One option set in working form.
struct Params {
    std::uint64_t ss = 0, hp = 0;
    std::uint64_t warm = 0;  // max(ss, hp)
    Multipliers multipliers{};
};

// W lanes as a chain kernel. Lane k's window holds the last input the lane
// consumed, then the step's new values (Shared: one window for all lanes):
// the high-pass input term needs no chain and is formed along time. The
// carry is the last high-pass value (the smoother's previous input too) and
// the smoother's last two values; Hp also writes the high-pass values.
template <std::size_t W, bool Shared, bool Hp>
struct RoofingKernel : lp::RunningValues<W, 3, 4> {  // value: hp, y1, y2; factor: alpha1, c2, c3, c1 * 0.5
    static constexpr std::size_t ins = 1, outs = Hp ? 2 : 1;
    static constexpr std::size_t streams = (Shared ? 0 : 1) + outs;
    const double* in[W];
    double* roofing[W];
    double* highpass[W];
    double gain[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&t)[1]) const {
        const double* p = in[lane] + i;
        t[0] = highpass::change_term(lp::load<V>(p + 1), lp::load<V>(p), lp::broadcast<V>(gain[lane]));
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, 3, 4>& c, const lp::Pack<V> (&t)[1], lp::Pack<V> (&y)[outs]) const {
        const Factors<lp::Pack<V>> f{c.factor[0], c.factor[1], c.factor[2], c.factor[3]};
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
    using Params = roofingfilter::Params;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.size() < 2) return std::nullopt;
        const std::uint64_t ss = math::to_period(o[0]), hp = math::to_period(o[1]);
        return Params{ss, hp, std::max(ss, hp), multipliers_for(ss, hp)};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.warm, 1); }
    // A NaN period is refused like one below 1.
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] >= 1.0; }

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
            const auto& window = b.inputs[Shared ? 0 : j][0];
            const auto& outs = b.outputs[j];
            ensure(window.size() == b.steps + 1 && outs[0].size() == b.steps && (!Hp || outs[1].size() == b.steps),
                   "roofingfilter: lanes of unequal step");
            const Multipliers& m = b.params[j]->multipliers;
            Lane& st = *b.lanes[j];
            k.in[j] = window.data();
            k.roofing[j] = outs[0].data();
            k.highpass[j] = Hp ? outs[1].data() : nullptr;
            k.gain[j] = m.second[1];
            k.value[0][j] = &st.hp_state.y1;
            k.value[1][j] = &st.ss_state.y1;
            k.value[2][j] = &st.ss_state.y2;
            k.factor[0][j] = m.second[0];
            k.factor[1][j] = m.first[0];
            k.factor[2][j] = m.first[1];
            k.factor[3][j] = m.first[2] * 0.5;
        }
        lp::run_chains<W>(k, b.steps);
    }
    template <std::size_t W, bool Shared>
    static void run_selected(const lanes::Batch<W, Lane, Params>& b) {
        if (b.outputs[0][1].empty())
            run_kernel<W, Shared, false>(b);
        else
            run_kernel<W, Shared, true>(b);
    }
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        run_selected<W, false>(b);
    }
    // Every lane reads the same series, aligned by the scheduler.
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        run_selected<W, true>(b);
    }

    static State finish(const common::Inputs<1>& in, const Params& p, Lane&& lane) {
        lane.hp_state.prev_real = in[0].back();
        lane.ss_state.prev_real = lane.hp_state.y1;
        return State{p.multipliers, lane};
    }
};

}  // namespace kelvox::indicators::roofingfilter

KELVOX_LANE_ENTRY_POINTS(roofingfilter, ::kelvox::indicators::roofingfilter::RoofingDriver)
