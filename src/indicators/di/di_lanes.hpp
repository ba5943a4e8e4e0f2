// DI over N series or N periods at once on the lane runners, and the lane
// description DX shares (the record, the warm-up, the batch set-up; only the
// outputs differ). The steady state runs the directional chain kernel of
// dm_lanes with the true-range sum as its first chain: the lane rules of the
// moves and the true range, which on bars with low <= high and no NaN give
// the single-series values, so every unit gets the bits of a single-series
// call there.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/atr/atr_lanes.hpp"
#include "indicators/di/di.hpp"
#include "indicators/dm/dm_lanes.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::di_lanes {

namespace lp = kernels::lane_packs;

// DI's outputs: plus_di, minus_di, then atr and tr where selected.
template <std::size_t W, bool Atr, bool Tr>
struct PercentOut {
    static constexpr std::size_t sums = 3, chains = 3, factors = 1, outs = 3, arrays = 4;
    static constexpr std::size_t streams = 2 + (Atr ? 1 : 0) + (Tr ? 1 : 0);
    double* at[arrays][W];
    double h[W];  // 1 - m

    template <std::size_t V>
    void range(std::size_t lane, std::size_t i, lp::Pack<V> tr) const {
        if constexpr (Tr) lp::store<V>(at[3][lane] + i, tr);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[3]) const {
        const lp::Pack<V> k = lp::broadcast<V>(100.0) / y[0];
        lp::store<V>(at[0][lane] + i, di::percent(k, y[1]));
        lp::store<V>(at[1][lane] + i, di::percent(k, y[2]));
        if constexpr (Atr) lp::store<V>(at[2][lane] + i, lp::broadcast<V>(h[lane]) * y[0]);
    }
};

struct Params {
    std::uint64_t period = 0;
    atr::Multipliers multipliers{0.0, 0.0};
};

// The lane description of DI and DX. `Unit` is the returned state,
// `OutFor<W, Atr, Tr>` the kernel's output policy, `main` the number of
// always-written outputs (atr and tr follow them).
template <class Unit, template <std::size_t, bool, bool> class OutFor, std::size_t main>
struct Driver {
    static constexpr std::size_t inputs = 3;
    using State = Unit;
    using Lane = di::State;
    using Params = di_lanes::Params;

    static std::optional<Params> parse(std::span<const double> o) {
        if (o.empty()) return std::nullopt;
        const std::uint64_t p = math::to_period(o[0]);
        // A period of 0 never runs (the range test refuses it); no 0 / 0 for it.
        return Params{p, p ? atr::multipliers_for(p) : atr::Multipliers{0.0, 0.0}};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    // The warm-up: the record after bar p - 1; tr (when selected, n - 1
    // values) gets its first p - 1 values here, so its window stands p - 1
    // slots after the others'.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        lanes::Seed<Lane> s;
        s.outputs = main == 2 ? common::allocate_outputs({n - p.period, n - p.period}, sel, {n - p.period, n - 1})
                              : common::allocate_outputs({n - p.period}, sel, {n - p.period, n - 1});
        common::Vec& tr = s.outputs[main + 1];
        s.lane = di::State::init_state(in[0], in[1], in[2], p.period, std::span<double>(tr.data(), tr.size()));
        s.in_pos = p.period;
        s.out_shift[main + 1] = static_cast<std::int64_t>(p.period - 1);
        return s;
    }

    template <bool Shared, bool Atr, bool Tr, std::size_t W>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        using Out = OutFor<W, Atr, Tr>;
        dm_lanes::Kernel<W, Out, Shared> k{};
        k.bars = dm_lanes::bars_of<Shared>(b, 3);
        dm_lanes::Prev prev[W];
        for (std::size_t j = 0; j < W; ++j) {
            di::State* st = b.lanes[j];
            ensure(st != nullptr, "directional lanes given a missing state");
            ensure(b.outputs[j].size() >= main + 2, "directional lanes: lane without its outputs");
            for (std::size_t o = 0; o < main; ++o) k.out.at[o][j] = dm_lanes::slots(b, j, o);
            k.out.at[Out::arrays - 2][j] = dm_lanes::slots(b, j, main);
            k.out.at[Out::arrays - 1][j] = dm_lanes::slots(b, j, main + 1);
            for (std::size_t o = 0; o < main; ++o)
                ensure(k.out.at[o][j] != nullptr, "directional lanes: output window missing");
            ensure((k.out.at[Out::arrays - 2][j] != nullptr) == Atr && (k.out.at[Out::arrays - 1][j] != nullptr) == Tr,
                   "directional lanes: lanes of different output selections");
            k.out.h[j] = b.params[j]->multipliers[1];
            k.value[0][j] = &st->atr_state.atr;
            k.value[1][j] = &st->di_state.dmup;
            k.value[2][j] = &st->di_state.dmdown;
            k.factor[0][j] = b.params[j]->multipliers[0];
            prev[j] = dm_lanes::Prev{st->di_state.prev_high, st->di_state.prev_low, st->atr_state.prev_close};
        }
        dm_lanes::run_lanes(k, prev, b.steps);
        if (b.steps == 0) return;
        for (std::size_t j = 0; j < W; ++j) {
            b.lanes[j]->di_state.prev_high = k.bars.high[j][b.steps - 1];
            b.lanes[j]->di_state.prev_low = k.bars.low[j][b.steps - 1];
            b.lanes[j]->atr_state.prev_close = k.bars.close[j][b.steps - 1];
        }
    }

    // All units share one selection; lane 0's windows say which.
    template <bool Shared, std::size_t W>
    static void run_batch(const lanes::Batch<W, Lane, Params>& b) {
        ensure(b.outputs[0].size() >= main + 2, "directional lanes: lane without its outputs");
        const bool a = !b.outputs[0][main].empty(), t = !b.outputs[0][main + 1].empty();
        if (a) {
            if (t)
                run_kernel<Shared, true, true>(b);
            else
                run_kernel<Shared, true, false>(b);
        } else {
            if (t)
                run_kernel<Shared, false, true>(b);
            else
                run_kernel<Shared, false, false>(b);
        }
    }
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<false>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<true>(b);
    }
    template <std::size_t W>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<false>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) { return State{lane, p.multipliers}; }
};

}  // namespace kelvox::indicators::di_lanes

namespace kelvox::indicators::di {

struct DiDriver : di_lanes::Driver<IndicatorState, di_lanes::PercentOut, 2> {};

}  // namespace kelvox::indicators::di

KELVOX_LANE_ENTRY_POINTS(di, ::kelvox::indicators::di::DiDriver)
