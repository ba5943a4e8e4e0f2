// DI over N series or N periods at once on the lane runners, and the lane
// description DX shares (the record, the warm-up, the batch set-up; only the
// outputs differ). The steady state runs DM's directional chain kernel
// with the true-range sum as its first chain: the lane rules of the moves
// and the true range, which on bars with low <= high and no NaN give the
// single-series values, so every unit gets the bits of a single-series call
// there.
#pragma once
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/di/di.hpp"
#include "indicators/dm/dm_lanes.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::di {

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

// The lane description of DI and DX. `Unit` is the returned state,
// `OutFor<W, Atr, Tr>` the kernel's output policy, `main` the number of
// always-written outputs (atr and tr follow them).
template <class Unit, template <std::size_t, bool, bool> class OutFor, std::size_t main>
struct Driver {
    static constexpr std::size_t inputs = 3;
    using State = Unit;
    using Lane = di::State;
    using Options = di::Options;
    using Params = Options::Params;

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
        dm::Kernel<W, Out, Shared> k{};
        k.bars = dm::bars_of<Shared>(b, 3);
        dm::Prev prev[W];
        for (std::size_t j = 0; j < W; ++j) {
            di::State& st = b.lane(j);
            const atr::Multipliers m = atr::multipliers_for(b.param(j).period);
            for (std::size_t o = 0; o < main; ++o) k.out.at[o][j] = b.output(j, o).data();
            k.out.at[Out::arrays - 2][j] = b.output_or_null(j, main);
            k.out.at[Out::arrays - 1][j] = b.output_or_null(j, main + 1);
            ensure((k.out.at[Out::arrays - 2][j] != nullptr) == Atr && (k.out.at[Out::arrays - 1][j] != nullptr) == Tr,
                   "directional lanes: lanes of different output selections");
            k.out.h[j] = m[1];
            k.value[0][j] = &st.atr_state.atr;
            k.value[1][j] = &st.di_state.dmup;
            k.value[2][j] = &st.di_state.dmdown;
            k.factor[0][j] = m[0];
            prev[j] = dm::Prev{st.di_state.prev_high, st.di_state.prev_low, st.atr_state.prev_close};
        }
        dm::run_lanes(k, prev, b.steps);
        if (b.steps == 0) return;
        for (std::size_t j = 0; j < W; ++j) {
            b.lane(j).di_state.prev_high = k.bars.high[j][b.steps - 1];
            b.lane(j).di_state.prev_low = k.bars.low[j][b.steps - 1];
            b.lane(j).atr_state.prev_close = k.bars.close[j][b.steps - 1];
        }
    }

    // All units share one selection.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool a = b.any_output(main), t = b.any_output(main + 1);
        if (a) {
            lanes::on_flag(t, [&]<bool On>() { run_kernel<Shared, true, On>(b); });
        } else {
            lanes::on_flag(t, [&]<bool On>() { run_kernel<Shared, false, On>(b); });
        }
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return State{lane, atr::multipliers_for(p.period)};
    }
};

struct DiDriver : Driver<IndicatorState, PercentOut, 2> {};

}  // namespace kelvox::indicators::di

KELVOX_LANE_ENTRY_POINTS(di, ::kelvox::indicators::di::DiDriver)
