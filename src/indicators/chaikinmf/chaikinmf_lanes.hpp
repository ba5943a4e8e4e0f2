// Chaikin money flow over N series or N periods, every output the
// single-series one except where a window's volume sum is below the floor
// (2^-52) or NaN: over N periods the lanes divide by the floor there (0 for
// a window without volume), as that path's own rule says.
// N series: a chain kernel. The value leaving a window is the money flow
// volume of the bar `period` back, which the kernel takes again from that
// bar's prices (the same operations give the same bits), so each lane's
// window is its input history and no ring is carried through the steps; the
// money flow volumes and the final division run along time, V steps per
// instruction, and the two running sums of V lanes advance packed. The
// returned ring is rebuilt from the last `period` bars, oldest first.
// N periods: every lane stands at the same bar, so each chunk of bars takes
// its money flow volumes (a division each) once for all lanes, and each lane
// then slides its own ring of its own period over them.
#pragma once
#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/chaikinmf/chaikinmf.hpp"
#include "kernels/bar_terms.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "kernels/window_seed.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::chaikinmf {

namespace lp = kernels::lane_packs;

// W series of one period: lane k's windows hold `period` bars of history,
// then the step's bars; step i enters bar period + i and drops bar i.
template <std::size_t W>
struct FlowKernel : kernels::bar_terms::BarSums<W> {  // value: the money flow volume sum, the volume sum
    using Sums = kernels::bar_terms::BarSums<W>;
    using Sums::high, Sums::low, Sums::close, Sums::volume, Sums::out, Sums::period;
    // Four inputs (the leaving bars trail the entering ones in the same
    // arrays) and the output.
    static constexpr std::size_t streams = 5;

    template <std::size_t V>
    lp::Pack<V> flow(std::size_t lane, std::size_t j) const {
        return flow_volume<lp::Pack<V>>(lp::load<V>(high[lane] + j), lp::load<V>(low[lane] + j),
                                        lp::load<V>(close[lane] + j), lp::load<V>(volume[lane] + j),
                                        lp::broadcast<V>(range_floor));
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[2]) const {
        x[0] = flow<V>(lane, i + period) - flow<V>(lane, i);
        x[1] = lp::load<V>(volume[lane] + i + period) - lp::load<V>(volume[lane] + i);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        lp::store<V>(out[lane] + i, y[0] / y[1]);
    }
};

// What both lane paths share.
struct ChaikinMfDriver : lanes::SpecFacts<4, IndicatorState, chaikinmf::Options> {};

struct ChaikinMfAssets : ChaikinMfDriver {
    // The two running sums.
    struct Lane {
        double mf = 0.0;
        double volume = 0.0;
    };

    // The warm-up sums bars 0 .. p - 1; the lanes keep them as history.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs) {
        const IndicatorState st = IndicatorState::init_state(in, p.period);
        return kernels::window_seed::after(Lane{st.sums[0], st.sums[1]}, p.period,
                                           common::allocate_outputs({in[0].size() - p.period}));
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        FlowKernel<W> k;
        k.period = static_cast<std::size_t>(b.param(0).period);
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.param(j).period == k.period, "chaikinmf: lanes of different periods");
            k.bind(j, b, b.lane(j).mf, b.lane(j).volume);
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The ring of the last `period` bars, oldest first from slot 0.
    static State finish(const common::Inputs<4>& in, const Params& p, Lane&& sums) {
        const std::size_t n = in[0].size();
        ensure(p.period >= 1 && n >= p.period, "chaikinmf: series shorter than its window");
        State st;
        st.buffer = Ring(p.period);
        for (std::size_t j = n - p.period; j < n; ++j)
            st.buffer.push(Pair{flow_volume(in[0][j], in[1][j], in[2][j], in[3][j]), in[3][j]});
        st.sums = Pair{sums.mf, sums.volume};
        return st;
    }
};

struct ChaikinMfOptions : ChaikinMfDriver {
    using Lane = IndicatorState;

    // The warm-up takes bars 0 .. p - 1; the steps write every output from bar p on.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = IndicatorState::init_state(in, p.period);
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({in[0].size() - p.period});
        return s;
    }

    // Each chunk's money flow volumes once, then every lane's ring.
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const double* high = b.input(0, 0).data();
        const double* low = b.input(0, 1).data();
        const double* close = b.input(0, 2).data();
        const double* volume = b.input(0, 3).data();
        kernels::bar_terms::shared_terms<W, 1>(
            b.steps,
            [&](std::size_t c, std::size_t n, lp::Rows& rows) {
                for (std::size_t i = 0; i < n; ++i)
                    rows[0][i] = flow_volume(high[c + i], low[c + i], close[c + i], volume[c + i]);
            },
            [&](std::size_t k, std::size_t c, std::size_t n, lp::Rows& rows) {
                slide(b.lane(k), rows[0], volume + c, n, b.output(k, 0).data() + c, true);
            });
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::chaikinmf

KELVOX_LANE_ENTRY_POINTS(chaikinmf, ::kelvox::indicators::chaikinmf::ChaikinMfAssets,
                         ::kelvox::indicators::chaikinmf::ChaikinMfOptions)
