// OBV over N series on the lane runner. Each series joins at bar 1 with a
// total of +0.0; its windows repeat the bar before the new ones, so every
// bar's addition (`obv::addend`) is formed along time from the close before
// it and the chain is one add per bar, as in a single-series run: each
// series gets the single-series values bit for bit. OBV has no multi-option
// path.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/obv/obv.hpp"
#include "kernels/total_chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::obv {

namespace lp = kernels::lane_packs;

// W series: lane k's close and volume windows hold the bar before the step
// and then the step's bars.
template <std::size_t W>
struct ObvKernel : lp::TotalKernel<W> {  // value[k]: lane k's total
    static constexpr std::size_t streams = 3;  // close (read twice, a bar apart), volume, the total
    const double* close[W];
    const double* volume[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = addend(lp::load<V>(close[lane] + i), lp::load<V>(close[lane] + i + 1),
                      lp::load<V>(volume[lane] + i + 1));
    }
};

struct ObvDriver {
    static constexpr std::size_t inputs = 2;
    using State = IndicatorState;
    using Lane = IndicatorState;
    struct Params {};  // OBV has no options; whatever is given is not read

    static std::optional<Params> parse(std::span<const double>) { return Params{}; }
    static std::uint64_t min_len(const Params&) { return 2; }
    static bool valid(std::span<const double>) { return true; }

    static lanes::Seed<Lane> seed(const common::Inputs<2>& in, const Params&, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = IndicatorState{0.0, in[0][0]};
        s.lookback = 1;
        s.in_pos = 1;
        s.outputs = common::allocate_outputs({in[0].size() - 1});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        ObvKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            ensure(b.inputs[j][0].size() == b.steps + 1 && b.inputs[j][1].size() == b.steps + 1 &&
                       b.outputs[j][0].size() == b.steps,
                   "obv: lanes of unequal step");
            k.close[j] = b.inputs[j][0].data();
            k.volume[j] = b.inputs[j][1].data();
            k.out[j] = b.outputs[j][0].data();
            k.value[j] = &b.lanes[j]->obv;
            k.factor[j] = 0.0;
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The lanes carry the total alone; the last close is the series' own.
    static State finish(const common::Inputs<2>& in, const Params&, Lane&& lane) {
        return State{lane.obv, in[0][in[0].size() - 1]};
    }
};

}  // namespace kelvox::indicators::obv

KELVOX_LANE_ENTRY_POINTS(obv, ::kelvox::indicators::obv::ObvDriver)
