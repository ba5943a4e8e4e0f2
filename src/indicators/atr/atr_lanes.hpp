// ATR over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series warm-up (the mean form of the ATR record);
// the steady state runs the Wilder update in the single-series order on the
// lane true range of atr_simd. On bars with low <= high and neither NaN the
// lane true range is the single-series one, so every unit gets the bits of a
// single-series call there.
//
// The steady state runs on the chain driver (kernels/lane_chains.hpp): the
// chain is one fused multiply-add per step; the true range and its product
// by 1 - m are work along time before it, the NATR scale and the stores
// after it. Over assets each lane takes its bars' true ranges as it reads
// them; over option sets, whose lanes read one series, the true ranges of a
// chunk of bars are taken once for all lanes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>

#include "core/internal_error.hpp"
#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_simd.hpp"
#include "kernels/lane_chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::atr_lanes {

namespace lp = kernels::lane_packs;

struct Params {
    std::uint64_t period = 0;
    atr::Multipliers multipliers{0.0, 0.0};
};

inline std::optional<Params> parse(std::span<const double> o) {
    if (o.empty()) return std::nullopt;
    const std::uint64_t p = math::to_period(o[0]);
    // A period of 0 never runs (the range test refuses it); no 0 / 0 for it.
    return Params{p, p ? atr::multipliers_for(p) : atr::Multipliers{0.0, 0.0}};
}

// The warm-up of one unit: outputs sized (the tr vector, when requested, for
// the whole series: the seed fills its head), the mean-form record, and the
// unit joins at bar `period` with no history.
// `head` says which outputs before tr are computed (an empty vector for one
// that is not).
inline lanes::Seed<atr::State> seed(const common::Inputs<3>& in, const Params& p, std::initializer_list<bool> head,
                                    bool with_tr) {
    const std::size_t n = in[0].size();
    lanes::Seed<atr::State> s;
    for (bool computed : head) s.outputs.emplace_back(computed ? n - p.period : 0);
    s.outputs.emplace_back(with_tr ? n - 1 : 0);
    common::Vec& tr = s.outputs.back();
    s.lane = atr::State::init_state(in[0], in[1], in[2], p.period, std::span<double>(tr.data(), tr.size()), false);
    s.lookback = 0;
    s.in_pos = p.period;
    return s;
}

// Which output vector of a unit holds what: ATR has atr and tr, NATR natr,
// atr and tr. A negative index is an output the indicator does not have.
struct Layout {
    int natr = -1;
    int atr = -1;
    int tr = -1;
};

// Lane k's slots for the step's values of output `o`, or null when the
// indicator has no such output or it was not requested. The tr vector starts
// with the warm-up's period - 1 values, so slot j of the step's other outputs
// is slot j + period - 1 of tr: the scheduler hands out every window at the
// same position, and the tr vector, n - 1 long against n - period for the
// others, holds the shifted slots.
template <std::size_t W>
inline double* slots(const lanes::Batch<W, atr::State, Params>& b, std::size_t k, int o, bool shifted) {
    if (o < 0) return nullptr;
    const std::span<double> w = b.outputs[k][static_cast<std::size_t>(o)];
    if (w.empty()) return nullptr;
    ensure(w.size() >= b.steps, "atr lanes: output window shorter than the step");
    return shifted ? w.data() + (b.params[k]->period - 1) : w.data();
}

// The lane true range of atr_simd::true_range on packs (or plain doubles):
// NaN-ignoring maximum and minimum as compares and blends, the same
// selections, so the same bits.
template <class P>
inline P true_range(P high, P low, P pc) {
    const P hi = ((pc > high) | (high != high)) ? pc : high;
    const P lo = ((pc < low) | (low != low)) ? pc : low;
    return hi - lo;
}

// The same where no high or low is NaN: a NaN previous close fails every
// compare in either form, so high and low stay; on a tie both forms keep
// high (low), signed zeros included.
template <class P>
inline P plain_true_range(P high, P low, P pc) {
    const P hi = pc > high ? pc : high;
    const P lo = pc < low ? pc : low;
    return hi - lo;
}

// The true ranges of `len` bars of one series into out[0 .. len): bar t
// against close[t - 1], bar 0 against pc0. Along time, V bars per
// instruction: first in the plain form, noting any NaN high or low, and
// again in the general form where there was one.
[[gnu::noinline]] inline void true_ranges(const double* high, const double* low, const double* close, double pc0,
                                          std::size_t len, double* out) {
    constexpr std::size_t V = lp::chain_width;
    using P = lp::Pack<V>;
    if (len == 0) return;
    out[0] = true_range(high[0], low[0], pc0);
    std::size_t t = 1;
    P nan = lp::broadcast<V>(0.0);
    for (; len - t >= V; t += V) {
        const P h = lp::load<V>(high + t), l = lp::load<V>(low + t), pc = lp::load<V>(close + t - 1);
        nan = (h != h) | (l != l) ? lp::broadcast<V>(1.0) : nan;
        lp::store<V>(out + t, plain_true_range(h, l, pc));
    }
    bool any = false;
    for (std::size_t k = 0; k < V; ++k) any |= lp::lane<V>(nan, k) != 0.0;
    if (any)
        for (std::size_t u = 1; u < t; u += V)
            lp::store<V>(out + u, true_range(lp::load<V>(high + u), lp::load<V>(low + u), lp::load<V>(close + u - 1)));
    for (; t < len; ++t) out[t] = true_range(high[t], low[t], close[t - 1]);
}

// The Wilder chain of W lanes, shared by both kernels: the running averages
// (value) and the lanes' m (factor) and 1 - m (h); the step is
// atr * m + (1 - m) * tr with one rounding.
template <std::size_t W>
struct Chain : lp::RunningValue<W> {
    static constexpr std::size_t ins = 1, outs = 1;
    double h[W];

    template <std::size_t V>
    void step(lp::RunningCarry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[1]) const {
        c.value = lp::fma(c.value, c.factor, x[0]);
        y[0] = c.value;
    }
};

// The stores of one lane along time: the average where asked for, NATR as
// (atr / close) * 100, the division first. Null for an output not written.
template <bool Natr, bool Atr, class P>
inline void store_outputs(double* natr, double* atr, const double* close, P a) {
    constexpr std::size_t V = lp::lanes_of<P>;
    if constexpr (Atr) lp::store<V>(atr, a);
    if constexpr (Natr) {
        const P ratio = a / lp::load<V>(close);
        lp::store<V>(natr, ratio * lp::broadcast<V>(100.0));
    }
}

// W lanes over their own series (assets), as a chain kernel: the true range
// of each bar, its store and its product by 1 - m along time in `read`. The
// previous close of step i is close[i - 1], except at step 0, where it is
// the record's.
template <std::size_t W, bool Natr, bool Atr, bool Tr>
struct SeriesKernel : Chain<W> {
    // Three bars and the outputs per lane (NATR's closes are the bars').
    static constexpr std::size_t streams = 3 + (Natr ? 1 : 0) + (Atr ? 1 : 0) + (Tr ? 1 : 0);
    const double* high[W];
    const double* low[W];
    const double* close[W];
    double first_pc[W];
    double* natr[W];
    double* atr[W];
    double* tr[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        lp::Pack<V> pc;
        if (i > 0) [[likely]]
            pc = lp::load<V>(close[lane] + (i - 1));
        else
            pc = lp::make_pack<V>([&](std::size_t t) { return t == 0 ? first_pc[lane] : close[lane][t - 1]; });
        const lp::Pack<V> t = true_range(lp::load<V>(high[lane] + i), lp::load<V>(low[lane] + i), pc);
        if constexpr (Tr) lp::store<V>(tr[lane] + i, t);
        x[0] = lp::broadcast<V>(this->h[lane]) * t;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        store_outputs<Natr, Atr>(Natr ? natr[lane] + i : nullptr, Atr ? atr[lane] + i : nullptr, close[lane] + i, y[0]);
    }
};

// W lanes over one series (option sets), as a chain kernel over the true
// ranges of a chunk of bars, computed once for all lanes (`tr_row`).
template <std::size_t W, bool Natr, bool Atr, bool Tr>
struct SharedKernel : Chain<W> {
    // The outputs; the row and the closes are one stream for all lanes.
    static constexpr std::size_t streams = std::max<std::size_t>(1, (Natr ? 1 : 0) + (Atr ? 1 : 0) + (Tr ? 1 : 0));
    const double* tr_row;
    const double* close;
    double* natr[W];
    double* atr[W];
    double* tr[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        const lp::Pack<V> t = lp::load<V>(tr_row + i);
        if constexpr (Tr) lp::store<V>(tr[lane] + i, t);
        x[0] = lp::broadcast<V>(this->h[lane]) * t;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        store_outputs<Natr, Atr>(Natr ? natr[lane] + i : nullptr, Atr ? atr[lane] + i : nullptr, close + i, y[0]);
    }
};

// Calls f with the compile-time pair (a, b).
template <class F>
inline void with_flags(bool a, bool b, F&& f) {
    if (a) {
        if (b)
            f(std::true_type{}, std::true_type{});
        else
            f(std::true_type{}, std::false_type{});
    } else {
        if (b)
            f(std::false_type{}, std::true_type{});
        else
            f(std::false_type{}, std::false_type{});
    }
}

// One batch with the outputs chosen. Shared: every lane's bars are lane 0's
// (option sets of one series, whose records hold the same previous close),
// run in chunks of bars: the chunk's true ranges once, then the chain over
// the lanes. Otherwise each lane reads its own series.
template <Layout L, bool Shared, bool A, bool T, std::size_t W>
void run_kernel(const lanes::Batch<W, atr::State, Params>& b) {
    constexpr bool natr = L.natr >= 0;
    std::conditional_t<Shared, SharedKernel<W, natr, A, T>, SeriesKernel<W, natr, A, T>> kern{};
    double* natr_out[W];
    double* atr_out[W];
    double* tr_out[W];
    for (std::size_t k = 0; k < W; ++k) {
        natr_out[k] = slots(b, k, L.natr, false);
        atr_out[k] = slots(b, k, L.atr, false);
        tr_out[k] = slots(b, k, L.tr, true);
        ensure((!natr || natr_out[k]) && (!A || atr_out[k]) && (!T || tr_out[k]),
               "atr lanes: lanes of different output selections");
        kern.value[k] = &b.lanes[k]->atr;
        kern.factor[k] = b.params[k]->multipliers[0];
        kern.h[k] = b.params[k]->multipliers[1];
    }
    if constexpr (Shared) {
        // One row of true ranges in the first-level cache while the lanes read it.
        constexpr std::size_t chunk = 2048;
        alignas(64) double row[chunk];
        const double* high = b.inputs[0][0].data();
        const double* low = b.inputs[0][1].data();
        const double* close = b.inputs[0][2].data();
        for (std::size_t c0 = 0; c0 < b.steps; c0 += chunk) {
            const std::size_t len = std::min(chunk, b.steps - c0);
            true_ranges(high + c0, low + c0, close + c0, c0 ? close[c0 - 1] : b.lanes[0]->prev_close, len, row);
            kern.tr_row = row;
            kern.close = close + c0;
            for (std::size_t k = 0; k < W; ++k) {
                if constexpr (natr) kern.natr[k] = natr_out[k] + c0;
                if constexpr (A) kern.atr[k] = atr_out[k] + c0;
                if constexpr (T) kern.tr[k] = tr_out[k] + c0;
            }
            lp::run_chains<W>(kern, len);
        }
    } else {
        for (std::size_t k = 0; k < W; ++k) {
            kern.high[k] = b.inputs[k][0].data();
            kern.low[k] = b.inputs[k][1].data();
            kern.close[k] = b.inputs[k][2].data();
            kern.first_pc[k] = b.lanes[k]->prev_close;
            kern.natr[k] = natr_out[k];
            kern.atr[k] = atr_out[k];
            kern.tr[k] = tr_out[k];
        }
        lp::run_chains<W>(kern, b.steps);
    }
}

// One scheduler batch. Whether optional outputs are written is decided once
// per batch (all units share one selection); ATR always writes its average.
template <Layout L, bool Shared, std::size_t W>
void run_batch(const lanes::Batch<W, atr::State, Params>& b) {
    const std::size_t n = b.steps;
    for (std::size_t k = 0; k < W; ++k) ensure(b.lanes[k] != nullptr, "atr lanes given a missing state");
    // Option sets of one series stand at the same bar, so their records hold
    // the same previous close; checked rather than assumed (where they do
    // not, each lane takes its own true ranges).
    bool shared = Shared;
    for (std::size_t k = 1; k < W && shared; ++k)
        shared = std::memcmp(&b.lanes[k]->prev_close, &b.lanes[0]->prev_close, sizeof(double)) == 0;
    for (std::size_t k = 0; k < (shared ? 1 : W); ++k)
        for (std::size_t s = 0; s < 3; ++s)
            ensure(b.inputs[k][s].size() >= n, "atr lanes: window shorter than the step");
    const bool with_atr = slots(b, 0, L.atr, false) != nullptr;
    const bool with_tr = slots(b, 0, L.tr, true) != nullptr;
    auto run = [&]<bool S>() {
        if constexpr (L.natr >= 0) {
            with_flags(with_atr, with_tr,
                       [&](auto a, auto t) { run_kernel<L, S, decltype(a)::value, decltype(t)::value>(b); });
        } else {
            ensure(with_atr, "atr lanes: no average output");
            if (with_tr)
                run_kernel<L, S, true, true>(b);
            else
                run_kernel<L, S, true, false>(b);
        }
    };
    if (shared)
        run.template operator()<true>();
    else
        run.template operator()<false>();
    if (n > 0)
        for (std::size_t k = 0; k < W; ++k) b.lanes[k]->prev_close = b.inputs[shared ? 0 : k][2][n - 1];
}

// The lane description both ATR and NATR build on: the lane state is the
// ATR record and `Out` the output layout; `UnitState` is what each unit
// returns. The module adds its `seed` (which outputs it sizes).
template <class UnitState, Layout Out>
struct Driver {
    static constexpr std::size_t inputs = 3;
    using State = UnitState;
    using Lane = atr::State;
    using Params = atr_lanes::Params;

    static std::optional<Params> parse(std::span<const double> o) { return atr_lanes::parse(o); }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<Out, false, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<Out, true, W>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) { return State{lane, p.multipliers}; }
};

}  // namespace kelvox::indicators::atr_lanes

namespace kelvox::indicators::atr {

// The lane description of ATR: outputs atr, tr (selection entry 0).
struct AtrDriver : atr_lanes::Driver<IndicatorState, atr_lanes::Layout{-1, 0, 1}> {
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        return atr_lanes::seed(in, p, {true}, sel.get(0));
    }
};

}  // namespace kelvox::indicators::atr

KELVOX_LANE_ENTRY_POINTS(atr, ::kelvox::indicators::atr::AtrDriver)
