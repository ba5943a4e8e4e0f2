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
#include <optional>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/chaikinmf/chaikinmf.hpp"
#include "kernels/chains.hpp"
#include "kernels/step_rows.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::chaikinmf {

namespace lp = kernels::lane_packs;

// W series of one period: lane k's windows hold `period` bars of history,
// then the step's bars; step i enters bar period + i and drops bar i.
template <std::size_t W>
struct FlowKernel : lp::RunningValues<W, 2> {  // value: the money flow volume sum, the volume sum
    static constexpr std::size_t ins = 2, outs = 2;
    // Four inputs (the leaving bars trail the entering ones in the same
    // arrays) and the output.
    static constexpr std::size_t streams = 5;
    const double* high[W];
    const double* low[W];
    const double* close[W];
    const double* volume[W];
    double* out[W];
    std::size_t period = 0;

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
    void step(lp::RunningCarries<V, 2>& c, const lp::Pack<V> (&x)[2], lp::Pack<V> (&y)[2]) const {
        c.value[0] = c.value[0] + x[0];
        c.value[1] = c.value[1] + x[1];
        y[0] = c.value[0];
        y[1] = c.value[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[2]) const {
        lp::store<V>(out[lane] + i, y[0] / y[1]);
    }
};

struct ChaikinMfDriver {
    static constexpr std::size_t inputs = 4;
    using State = IndicatorState;
    using Params = lanes::PeriodParams;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        return Params{math::to_period(o[0])};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
};

struct ChaikinMfAssets : ChaikinMfDriver {
    // The two running sums.
    struct Lane {
        double mf = 0.0;
        double volume = 0.0;
    };

    // The warm-up sums bars 0 .. p - 1; the lanes keep them as history.
    static lanes::Seed<Lane> seed(const common::Inputs<4>& in, const Params& p, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        const IndicatorState st = IndicatorState::init_state(in, p.period);
        s.lane = {st.sums[0], st.sums[1]};
        s.lookback = p.period;
        s.in_pos = p.period;
        s.outputs = common::allocate_outputs({in[0].size() - p.period});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        FlowKernel<W> k;
        k.period = static_cast<std::size_t>(b.params[0]->period);
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t s = 0; s < 4; ++s)
                ensure(b.params[j]->period == k.period && b.inputs[j][s].size() == k.period + b.steps,
                       "chaikinmf: lanes of unequal step");
            ensure(b.outputs[j][0].size() == b.steps, "chaikinmf: lanes of unequal step");
            k.high[j] = b.inputs[j][0].data();
            k.low[j] = b.inputs[j][1].data();
            k.close[j] = b.inputs[j][2].data();
            k.volume[j] = b.inputs[j][3].data();
            k.out[j] = b.outputs[j][0].data();
            k.value[0][j] = &b.lanes[j]->mf;
            k.value[1][j] = &b.lanes[j]->volume;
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
            st.buffer.push(Pair(flow_volume(in[0][j], in[1][j], in[2][j], in[3][j]), in[3][j]));
        st.sums = Pair(sums.mf, sums.volume);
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

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 512;
        const std::size_t steps = b.steps;
        for (std::size_t k = 0; k < W; ++k)
            ensure(b.outputs[k][0].size() == steps, "chaikinmf: lane windows disagree");
        const auto& in = b.inputs[0];
        ensure(in[0].size() == steps && in[1].size() == steps && in[2].size() == steps && in[3].size() == steps,
               "chaikinmf: lane windows disagree");
        kernels::lane_packs::Rows rows(1, chunk);
        double* mf = rows[0];
        for (std::size_t c = 0; c < steps; c += chunk) {
            const std::size_t n = std::min(chunk, steps - c);
            for (std::size_t i = 0; i < n; ++i)
                mf[i] = flow_volume(in[0][c + i], in[1][c + i], in[2][c + i], in[3][c + i]);
            for (std::size_t k = 0; k < W; ++k)
                slide(*b.lanes[k], mf, in[3].data() + c, n, b.outputs[k][0].data() + c, true);
        }
    }

    static State finish(const common::Inputs<4>&, const Params&, Lane&& s) { return std::move(s); }
};

}  // namespace kelvox::indicators::chaikinmf

namespace kelvox::indicators::by_asset::chaikinmf {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::chaikinmf::ChaikinMfAssets> indicator_by_assets(
    const std::array<::kelvox::common::Inputs<4>, N>& assets, std::span<const double> options,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_assets<::kelvox::indicators::chaikinmf::ChaikinMfAssets, N>(assets, options, sel);
}
}  // namespace kelvox::indicators::by_asset::chaikinmf

namespace kelvox::indicators::by_option::chaikinmf {
template <std::size_t N>
::kelvox::lanes::LaneResult<::kelvox::indicators::chaikinmf::ChaikinMfOptions> indicator_by_options(
    const ::kelvox::common::Inputs<4>& inputs, const std::array<std::span<const double>, N>& option_sets,
    ::kelvox::common::OptionalOutputs sel = {}) {
    return ::kelvox::lanes::by_options<::kelvox::indicators::chaikinmf::ChaikinMfOptions, N>(inputs, option_sets, sel);
}
}  // namespace kelvox::indicators::by_option::chaikinmf
