// ADX over N series or N periods at once on the lane runners, and the
// outputs ADXR's lanes share. Every unit is seeded with the single-series
// warm-up and joins at bar 2p - 1; the steady state runs DM's directional
// chain kernel with a fourth chain, the ADX, advanced after the
// sums from their DX. The lane rules of the moves and the true range give the
// single-series values on bars with low <= high and no NaN, so every unit
// gets the bits of a single-series call there.
#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "core/internal_error.hpp"
#include "indicators/adx/adx.hpp"
#include "indicators/dm/dm_lanes.hpp"
#include "kernels/chains.hpp"
#include "kernels/directional.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::adx {

namespace lp = kernels::lane_packs;

// The outputs of ADX (Rating false: adx, dx, atr, tr) and of ADXR (Rating
// true: adxr, adx, dx, atr, tr, then the lane's ADX history: where this
// step's ADX goes, and the ADX of p - 1 steps earlier). The chains are the
// three sums and the ADX; the step hands on its DX as a fifth value. With
// Optional false only the main output is written; otherwise each optional
// output where its array is not null (one selection for the whole run).
template <std::size_t W, bool Rating, bool Optional>
struct SmoothOut {
    static constexpr std::size_t sums = 3, chains = 4, factors = 2, outs = 5;
    static constexpr std::size_t base = Rating ? 1 : 0;  // where adx, dx, atr, tr start
    static constexpr std::size_t arrays = Rating ? 7 : 4;
    static constexpr std::size_t hist_new = 5, hist_old = 6;
    static constexpr std::size_t streams = (Optional ? 5 : 1) + (Rating ? 3 : 0);
    double* at[arrays][W];
    double h[W];  // 1 - m

    template <std::size_t V>
    static void extend(lp::RunningCarries<V, 4, 2>& c, lp::Pack<V> (&y)[5]) {
        const lp::Pack<V> dx = kernels::directional::index(c.value[1], c.value[2]);
        c.value[3] = adx::smooth(c.value[3], c.factor[0], c.factor[1], dx);
        y[4] = dx;
    }
    template <std::size_t V>
    void range(std::size_t lane, std::size_t i, lp::Pack<V> tr) const {
        if constexpr (Optional)
            if (double* p = at[base + 3][lane]) lp::store<V>(p + i, tr);
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[5]) const {
        if constexpr (Rating) {
            // The ADX history first, so that the value of p - 1 steps back is
            // there even when p - 1 is below V.
            lp::store<V>(at[hist_new][lane] + i, y[3]);
            const lp::Pack<V> old = lp::load<V>(at[hist_old][lane] + i);
            lp::store<V>(at[0][lane] + i, (y[3] + old) * lp::broadcast<V>(0.5));
        }
        if constexpr (!Rating || Optional)
            if (double* p = at[base][lane]) lp::store<V>(p + i, y[3]);
        if constexpr (Optional) {
            if (double* p = at[base + 1][lane]) lp::store<V>(p + i, y[4]);
            if (double* p = at[base + 2][lane]) lp::store<V>(p + i, lp::broadcast<V>(h[lane]) * y[0]);
        }
    }
};

// Binds lane j of kernel `k` to its record (`adx`, whose sums and ADX the
// chains run) and its period; the outputs are the caller's.
template <class K>
inline dm::Prev bind(K& k, std::size_t j, adx::State& st, std::uint64_t period) {
    const atr::Multipliers m = atr::multipliers_for(period);
    k.value[0][j] = &st.dx_state.atr_state.atr;
    k.value[1][j] = &st.dx_state.di_state.dmup;
    k.value[2][j] = &st.dx_state.di_state.dmdown;
    k.value[3][j] = &st.adx;
    k.factor[0][j] = m[0];
    k.factor[1][j] = m[1];
    k.out.h[j] = m[1];
    return dm::Prev{st.dx_state.di_state.prev_high, st.dx_state.di_state.prev_low, st.dx_state.atr_state.prev_close};
}

// The records' previous bar after `steps` bars of `bars`.
template <std::size_t W>
inline void set_prev(adx::State& st, const dm::Bars<W>& bars, std::size_t j, std::size_t steps) {
    st.dx_state.di_state.prev_high = bars.high[j][steps - 1];
    st.dx_state.di_state.prev_low = bars.low[j][steps - 1];
    st.dx_state.atr_state.prev_close = bars.close[j][steps - 1];
}

// Lane j's output o, or null when not selected. All units share one
// selection: lane 0's must agree.
template <std::size_t W, class Lane, class Params>
inline double* same_selection(const lanes::Batch<W, Lane, Params>& b, std::size_t j, std::size_t o) {
    double* out = b.output_or_null(j, o);
    ensure((out != nullptr) == (b.output_or_null(0, o) != nullptr),
           "directional lanes: lanes of different output selections");
    return out;
}

struct AdxDriver : lanes::SpecFacts<3, adx::IndicatorState, adx::Options> {
    using Lane = adx::State;

    // The warm-up: the record after bar 2p - 2. dx and atr (n - p values)
    // get their first p - 1 values here, tr (n - 1) its first 2p - 2.
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        const std::uint64_t q = p.period;
        lanes::Seed<Lane> s;
        s.outputs = common::allocate_outputs({n - 2 * q + 1}, sel, {n - q, n - q, n - 1});
        const auto ptr = [&](std::size_t o) { return s.outputs[o].empty() ? nullptr : s.outputs[o].data(); };
        s.lane = adx::State::init_state(in[0], in[1], in[2], q, adx::Targets{nullptr, ptr(1), ptr(2), ptr(3)},
                                        s.outputs[3].size());
        s.in_pos = 2 * q - 1;
        s.out_shift[1] = s.out_shift[2] = static_cast<std::int64_t>(q - 1);
        s.out_shift[3] = static_cast<std::int64_t>(2 * q - 2);
        return s;
    }

    template <bool Shared, bool Optional, std::size_t W>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        dm::Kernel<W, SmoothOut<W, false, Optional>, Shared> k{};
        k.bars = dm::bars_of<Shared>(b, 3);
        dm::Prev prev[W];
        for (std::size_t j = 0; j < W; ++j) {
            for (std::size_t o = 0; o < 4; ++o) k.out.at[o][j] = same_selection(b, j, o);
            prev[j] = adx::bind(k, j, b.lane(j), b.param(j).period);
        }
        dm::run_lanes(k, prev, b.steps);
        if (b.steps == 0) return;
        for (std::size_t j = 0; j < W; ++j) set_prev(b.lane(j), k.bars, j, b.steps);
    }
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool optional = b.any_output(1) || b.any_output(2) || b.any_output(3);
        lanes::on_flag(optional, [&]<bool On>() { run_kernel<Shared, On>(b); });
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return State{lane, atr::multipliers_for(p.period)};
    }
};

}  // namespace kelvox::indicators::adx

KELVOX_LANE_ENTRY_POINTS(adx, ::kelvox::indicators::adx::AdxDriver)
