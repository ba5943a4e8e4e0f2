// WAD over N series on the lane runner. Each series joins at bar 1; its
// windows repeat the bar before the new ones, so every bar's term
// (`wad::term`, the single-series operations) is formed along time from the
// close before it and the chain is one add per bar: each series gets the
// single-series values bit for bit. WAD has no multi-option path.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/internal_error.hpp"
#include "indicators/wad/wad.hpp"
#include "kernels/total_chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::wad {

namespace lp = kernels::lane_packs;

// W series: lane k's windows hold the bar before the step, then its bars.
template <std::size_t W>
struct WadKernel : lp::TotalKernel<W> {  // value[k]: lane k's line
    static constexpr std::size_t streams = 4;  // high, low, close (read twice, a bar apart), the line
    static constexpr std::size_t block_steps = 8, lane_skew = 24;
    const double* high[W];
    const double* low[W];
    const double* close[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = term(lp::load<V>(close[lane] + i), lp::load<V>(high[lane] + i + 1), lp::load<V>(low[lane] + i + 1),
                    lp::load<V>(close[lane] + i + 1));
    }
};

struct WadDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = IndicatorState;
    struct Params {};  // WAD has no options; whatever is given is not read

    static std::optional<Params> parse(std::span<const double>) { return Params{}; }
    static std::uint64_t min_len(const Params&) { return 2; }
    static bool valid(std::span<const double>) { return true; }

    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params&, common::OptionalOutputs) {
        lanes::Seed<Lane> s;
        s.lane = IndicatorState{in[2][0], 0.0};
        s.lookback = 1;
        s.in_pos = 1;
        s.outputs = common::allocate_outputs({in[0].size() - 1});
        return s;
    }

    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        WadKernel<W> k;
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t s = 0; s < 3; ++s)
                ensure(b.inputs[j][s].size() == b.steps + 1, "wad: lanes of unequal step");
            ensure(b.outputs[j][0].size() == b.steps, "wad: lanes of unequal step");
            k.high[j] = b.inputs[j][0].data();
            k.low[j] = b.inputs[j][1].data();
            k.close[j] = b.inputs[j][2].data();
            k.out[j] = b.outputs[j][0].data();
            k.value[j] = &b.lanes[j]->wad;
            k.factor[j] = 0.0;
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The lanes carry the line alone; the last close is the series' own.
    static State finish(const common::Inputs<3>& in, const Params&, Lane&& lane) {
        return State{in[2][in[2].size() - 1], lane.wad};
    }
};

}  // namespace kelvox::indicators::wad

KELVOX_LANE_ENTRY_POINTS(wad, ::kelvox::indicators::wad::WadDriver)
