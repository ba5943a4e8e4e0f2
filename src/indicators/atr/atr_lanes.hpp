// ATR over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series warm-up (the mean form of the ATR record);
// the steady state runs the Wilder update in the single-series order on the
// lane true range, max(high, pc) - min(low, pc) ignoring a NaN operand
// (kernels/true_range.hpp). On bars with low <= high and neither NaN the
// lane true range is the single-series one, so every unit gets the bits of a
// single-series call there.
//
// The steady state runs on the chain driver (kernels/chains.hpp): the
// chain is one fused multiply-add per step; the true range and its product
// by 1 - m are work along time before it, the NATR scale and the stores
// after it. Over separate series each lane reads its own bars a cache line
// at a time (BarKernel); option sets of one series share a row of its true
// ranges (run_rows).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "indicators/atr/atr.hpp"
#include "kernels/true_range.hpp"
#include "kernels/chains.hpp"
#include "lanes/runner.hpp"

namespace kelvox::indicators::atr_lanes {

namespace lp = kernels::lane_packs;

// The working form of ATR's and NATR's option: one period.
using Params = options::PeriodParams;

// The warm-up of one unit: the mean-form record, and the unit joins at bar
// `period` with no history. `outputs` are the unit's, allocated by the
// indicator, tr last (when requested, for the whole series: the seed fills
// its head).
inline lanes::Seed<atr::State> seed(const common::Inputs<3>& in, const Params& p, common::Outputs outputs) {
    lanes::Seed<atr::State> s;
    s.outputs = std::move(outputs);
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
    double* w = b.output_or_null(k, static_cast<std::size_t>(o));
    return w && shifted ? w + (b.param(k).period - 1) : w;
}

// The lane true range (kernels::true_range::by_extremes) where no high or
// low is NaN: a NaN previous close fails every compare in either form, so
// high and low stay; on a tie both forms keep high (low), signed zeros
// included.
template <class P>
inline P plain_true_range(P high, P low, P pc) {
    const P hi = pc > high ? pc : high;
    const P lo = pc < low ? pc : low;
    return hi - lo;
}

// The true ranges of `len` bars into out[0 .. len): bar t against close[t -
// 1], bar 0 against pc0. Along time, V bars per instruction in the plain
// form, which is NaN wherever a high or a low is (and where an infinite high
// meets an equal low, as the general form is); only where one came out NaN
// are they taken again in the general form.
[[gnu::noinline]] inline void true_ranges(const double* high, const double* low, const double* close, double pc0,
                                          std::size_t len, double* out) {
    constexpr std::size_t V = lp::block_width;
    using P = lp::Pack<V>;
    if (len == 0) return;
    out[0] = kernels::true_range::by_extremes(high[0], low[0], pc0);
    std::size_t t = 1;
    decltype(P{} != P{}) nan{};  // lane masks, or-ed: a compare and a logic operation per pack
    for (; len - t >= V; t += V) {
        const P r = plain_true_range(lp::load<V>(high + t), lp::load<V>(low + t), lp::load<V>(close + t - 1));
        nan |= r != r;
        lp::store<V>(out + t, r);
    }
    bool any = false;
    for (std::size_t j = 0; j < V; ++j) any |= nan[j] != 0;
    if (any)
        for (std::size_t u = 1; u < t; u += V)
            lp::store<V>(out + u, kernels::true_range::by_extremes(lp::load<V>(high + u), lp::load<V>(low + u),
                                                                   lp::load<V>(close + u - 1)));
    for (std::size_t u = t; u < len; ++u) out[u] = kernels::true_range::by_extremes(high[u], low[u], close[u - 1]);
}

// The Wilder chain of W lanes: the running averages (value) and the lanes'
// m (factor) and 1 - m (h); the step is atr * m + (1 - m) * tr with one
// rounding.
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

// What a batch hands each lane: its bars (lane 0's for all lanes when they
// share one series), the previous close of its first bar, and its outputs
// (null where not written).
template <std::size_t W>
struct Bars {
    const double* high[W];
    const double* low[W];
    const double* close[W];
    double first_pc[W];
    double* natr[W];
    double* atr[W];
    double* tr[W];
};

// W option sets of one series as a chain kernel over a row of its true
// ranges, one chunk of bars at a time (see run_rows): `read` takes the row
// and its product by the lane's 1 - m, `write` the NATR scale and the
// stores; each lane copies the row into its tr output where asked.
template <std::size_t W, bool Natr, bool Atr, bool Tr>
struct RowKernel : Chain<W> {
    // The outputs along time; the row stays in the first-level cache.
    static constexpr std::size_t streams = std::max<std::size_t>(1, (Natr ? 1 : 0) + (Atr ? 1 : 0) + (Tr ? 1 : 0));
    const double* row;
    const double* close;
    double* natr[W];
    double* atr[W];
    double* tr[W];

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        const lp::Pack<V> t = lp::load<V>(row + i);
        if constexpr (Tr) lp::store<V>(tr[lane] + i, t);
        x[0] = lp::broadcast<V>(this->h[lane]) * t;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        store_outputs<Natr, Atr>(Natr ? natr[lane] + i : nullptr, Atr ? atr[lane] + i : nullptr, close + i, y[0]);
    }
};

// Advances W option sets of lane 0's series (whose records hold one
// previous close) by `steps` bars, V lanes per pack, in chunks: each chunk's
// true ranges are taken once into a row, then the chains run over it.
template <bool Natr, bool Atr, bool Tr, std::size_t V = lp::block_width, std::size_t W>
void run_rows(const Chain<W>& chain, const Bars<W>& bars, std::size_t steps) {
    // The row in the first-level cache; long enough for the hardware
    // prefetchers to follow the bars.
    constexpr std::size_t chunk = 1024;
    common::Vec row(chunk);
    RowKernel<W, Natr, Atr, Tr> k{};
    static_cast<Chain<W>&>(k) = chain;
    k.row = row.data();
    for (std::size_t c0 = 0; c0 < steps; c0 += chunk) {
        const std::size_t len = std::min(chunk, steps - c0);
        true_ranges(bars.high[0] + c0, bars.low[0] + c0, bars.close[0] + c0,
                    c0 ? bars.close[0][c0 - 1] : bars.first_pc[0], len, row.data());
        k.close = bars.close[0] + c0;
        for (std::size_t j = 0; j < W; ++j) {
            if constexpr (Natr) k.natr[j] = bars.natr[j] + c0;
            if constexpr (Atr) k.atr[j] = bars.atr[j] + c0;
            if constexpr (Tr) k.tr[j] = bars.tr[j] + c0;
        }
        lp::run_chains<W, V>(k, len);
    }
}

// W lanes over their own series as one chain kernel, from each series'
// second bar of the batch on (close[i - 1] is then in the window): `read`
// takes the true ranges of V bars of a lane along time in the plain form and
// their product by 1 - m, `write` the NATR scale and the stores. The plain
// form is NaN wherever a NaN high or low could make it differ from the
// general form, and a NaN stays in the running average for good: a lane
// whose average ends NaN is run again (see run_lanes).
template <std::size_t W, bool Natr, bool Atr, bool Tr>
struct BarKernel : Chain<W> {
    static constexpr std::size_t block_steps = 8;
    static constexpr std::size_t lane_skew = 24;
    // The bars' three arrays and the outputs written.
    static constexpr std::size_t streams = 3 + (Natr ? 1 : 0) + (Atr ? 1 : 0) + (Tr ? 1 : 0);
    Bars<W> bars;

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        const lp::Pack<V> t = plain_true_range(lp::load<V>(bars.high[lane] + i), lp::load<V>(bars.low[lane] + i),
                                               lp::load<V>(bars.close[lane] + i - 1));
        if constexpr (Tr) lp::store<V>(bars.tr[lane] + i, t);
        x[0] = lp::broadcast<V>(this->h[lane]) * t;
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[1]) const {
        store_outputs<Natr, Atr>(Natr ? bars.natr[lane] + i : nullptr, Atr ? bars.atr[lane] + i : nullptr,
                                 bars.close[lane] + i, y[0]);
    }
};

// One lane alone, the way a single-series call runs (with the lane true
// range): `steps` bars from `st`, returning the record after them.
template <bool Natr, bool Atr, bool Tr>
[[gnu::noinline]] atr::State unit_bars(const double* high, const double* low, const double* close, std::size_t steps,
                                       atr::State st, double m, double h, double* natr, double* atr, double* tr) {
    return atr::wilder_bars(
        high, low, close, steps, st, m, h,
        [&](std::size_t i, double t, double a) {
            if constexpr (Tr) tr[i] = t;
            store_outputs<Natr, Atr>(Natr ? natr + i : nullptr, Atr ? atr + i : nullptr, close + i, a);
        },
        [](double hi, double lo, double pc) {
            // The plain form has no branch to mispredict; it is NaN wherever
            // the general form could differ from it.
            const double t = plain_true_range(hi, lo, pc);
            return t == t ? t : kernels::true_range::by_extremes(hi, lo, pc);
        });
}

// Batches over separate series that also write their true ranges (five or
// six arrays per series) run lane by lane from this many bars on, the way
// a single call does: the sixteen series then no longer fit the outer cache,
// and the lanes ran slower than the single calls there (PERFORMANCE.md, "ATR
// and NATR over separate series").
inline constexpr std::size_t units_from = 16384;

// Without the true ranges, from this many bars on: the sixteen series then
// stream from main memory, where a lane by lane pass keeps four streams
// going against the lanes' dozens and the processor's memory bandwidth sets
// both paces; below it the lanes still win (PERFORMANCE.md, "ATR and NATR
// over separate series").
inline constexpr std::size_t units_from_without_tr = std::size_t{1} << 18;

// Advances the W lanes of `chain` by `steps` bars of `bars`. Shared: option
// sets of lane 0's series, on a row of its true ranges (run_rows).
// Otherwise each series' first bar alone (its previous close is the
// record's), then the rest as one BarKernel, or lane by lane (units_from,
// units_from_without_tr).
template <bool Shared, bool Natr, bool Atr, bool Tr, std::size_t V = lp::block_width, std::size_t W>
void run_lanes(const Chain<W>& chain, const Bars<W>& bars, std::size_t steps) {
    if constexpr (Shared) {
        run_rows<Natr, Atr, Tr, V>(chain, bars, steps);
    } else {
        const auto alone = [&](std::size_t j, std::size_t count, double start) {
            *chain.value[j] = unit_bars<Natr, Atr, Tr>(bars.high[j], bars.low[j], bars.close[j], count,
                                                       atr::State{start, bars.first_pc[j]}, chain.factor[j], chain.h[j],
                                                       bars.natr[j], bars.atr[j], bars.tr[j])
                                  .atr;
        };
        if (steps == 0) return;
        if (steps >= (Tr ? units_from : units_from_without_tr)) {
            for (std::size_t j = 0; j < W; ++j) alone(j, steps, *chain.value[j]);
            return;
        }
        double start[W];
        BarKernel<W, Natr, Atr, Tr> k{};
        static_cast<Chain<W>&>(k) = chain;
        k.bars = bars;
        for (std::size_t j = 0; j < W; ++j) {
            start[j] = *chain.value[j];
            alone(j, 1, start[j]);
            for (double** p : {k.bars.natr, k.bars.atr, k.bars.tr})
                if (p[j]) ++p[j];
            ++k.bars.high[j];
            ++k.bars.low[j];
            ++k.bars.close[j];
        }
        lp::run_chains<W, V>(k, steps - 1);
        // A lane whose average ended NaN may have met a bar where the plain
        // form differs: it runs again alone, with the lane rule on every bar.
        for (std::size_t j = 0; j < W; ++j)
            if (*chain.value[j] != *chain.value[j]) alone(j, steps, start[j]);
    }
}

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
// (option sets of one series, whose records hold the same previous close).
// Otherwise each lane reads its own series.
template <Layout L, bool Shared, bool A, bool T, std::size_t W>
void run_kernel(const lanes::Batch<W, atr::State, Params>& b) {
    constexpr bool natr = L.natr >= 0;
    Chain<W> chain;
    Bars<W> bars;
    for (std::size_t k = 0; k < W; ++k) {
        bars.natr[k] = slots(b, k, L.natr, false);
        bars.atr[k] = slots(b, k, L.atr, false);
        bars.tr[k] = slots(b, k, L.tr, true);
        ensure((!natr || bars.natr[k]) && (!A || bars.atr[k]) && (!T || bars.tr[k]),
               "atr lanes: lanes of different output selections");
        const std::size_t in = Shared ? 0 : k;
        bars.high[k] = b.input(in, 0).data();
        bars.low[k] = b.input(in, 1).data();
        bars.close[k] = b.input(in, 2).data();
        bars.first_pc[k] = b.lane(in).prev_close;
        chain.value[k] = &b.lane(k).atr;
        const atr::Multipliers m = atr::multipliers_for(b.param(k).period);
        chain.factor[k] = m[0];
        chain.h[k] = m[1];
    }
    run_lanes<Shared, natr, A, T>(chain, bars, b.steps);
}

// One scheduler batch. Whether optional outputs are written is decided once
// per batch (all units share one selection); ATR always writes its average.
template <Layout L, bool Shared, std::size_t W>
void run_batch(const lanes::Batch<W, atr::State, Params>& b) {
    const std::size_t n = b.steps;
    // Option sets of one series stand at the same bar, so their records hold
    // the same previous close; checked rather than assumed (where they do
    // not, each lane takes its own true ranges).
    bool shared = Shared;
    for (std::size_t k = 1; k < W && shared; ++k)
        shared = std::memcmp(&b.lane(k).prev_close, &b.lane(0).prev_close, sizeof(double)) == 0;
    const bool with_atr = slots(b, 0, L.atr, false) != nullptr;
    const bool with_tr = slots(b, 0, L.tr, true) != nullptr;
    auto run = [&]<bool S>() {
        if constexpr (L.natr >= 0) {
            with_flags(with_atr, with_tr,
                       [&](auto a, auto t) { run_kernel<L, S, decltype(a)::value, decltype(t)::value>(b); });
        } else if (with_tr) {
            run_kernel<L, S, true, true>(b);  // ATR's average is its required output
        } else {
            run_kernel<L, S, true, false>(b);
        }
    };
    if (shared)
        run.template operator()<true>();
    else
        run.template operator()<false>();
    if (n > 0)
        for (std::size_t k = 0; k < W; ++k) b.lane(k).prev_close = b.input(shared ? 0 : k, 2)[n - 1];
}

// The lane description both ATR and NATR build on: the lane state is the
// ATR record and `Out` the output layout; `UnitState` is what each unit
// returns and `ModuleOptions` the module's option facts. The module adds its
// `seed` (which outputs it sizes).
template <class UnitState, class ModuleOptions, Layout Out>
struct Driver {
    static constexpr std::size_t inputs = 3;
    using State = UnitState;
    using Lane = atr::State;
    using Options = ModuleOptions;
    using Params = atr_lanes::Params;
    static_assert(std::is_same_v<typename Options::Params, Params>);

    // Shared: option sets of one series.
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        run_batch<Out, Shared, W>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return State{lane, atr::multipliers_for(p.period)};
    }
};

}  // namespace kelvox::indicators::atr_lanes

namespace kelvox::indicators::atr {

// The lane description of ATR: outputs atr, tr (selection entry 0).
struct AtrDriver : atr_lanes::Driver<IndicatorState, Options, atr_lanes::Layout{-1, 0, 1}> {
    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        return atr_lanes::seed(in, p, common::allocate_outputs({n - p.period}, sel, {n - 1}));
    }
};

}  // namespace kelvox::indicators::atr

KELVOX_LANE_ENTRY_POINTS(atr, ::kelvox::indicators::atr::AtrDriver)
