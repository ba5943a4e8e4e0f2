// ATR over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series warm-up (the mean form of the ATR record);
// the steady state runs the lane step of atr_simd: the Wilder update in the
// single-series order on the lane true range. On bars with low <= high and
// neither NaN the lane true range is the single-series one, so every unit
// gets the bits of a single-series call there.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>

#include "indicators/atr/atr.hpp"
#include "indicators/atr/atr_simd.hpp"
#include "lanes/runner.hpp"
#include "math/lane_vector.hpp"

namespace kelvox::indicators::atr_lanes {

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
    return shifted ? w.data() + (b.params[k]->period - 1) : w.data();
}

// Per lane, where the bar loop reads and writes (null: not written).
template <std::size_t W>
struct Streams {
    std::array<const double*, W> high{}, low{}, close{};
    std::array<double*, W> natr{}, atr{}, tr{};
};

// The lanes of one kernel call in 2-wide lane vectors (one register each on
// every x86-64 target): pairs of lanes, or one lane computed in both halves
// with its values stored from the first. Vectors even for one lane: their
// NaN-ignoring maximum and minimum compile to compares and blends, where the
// scalar form becomes unpredictable branches.
using Pair = math::LaneVector<2>;
template <std::size_t G>
inline constexpr std::size_t vectors = G == 1 ? 1 : G / 2;

// Values x[2j], x[2j + 1] of consecutive lanes as one vector (x[0] twice).
template <std::size_t G>
inline Pair load(const double* x, std::size_t j) {
    if constexpr (G == 1)
        return Pair(x[0]);
    else
        return Pair::load(x + 2 * j);
}
template <std::size_t G>
inline void store(double* x, std::size_t j, const Pair& v) {
    if constexpr (G == 1)
        x[0] = v[0];
    else
        v.store(x + 2 * j);
}
// Lane values p[2j][i], p[2j + 1][i] of separate series as one vector.
template <std::size_t G>
inline Pair gather(const double* const* p, std::size_t j, std::size_t i) {
    if constexpr (G == 1)
        return Pair(p[0][i]);
    else
        return Pair{p[2 * j][i], p[2 * j + 1][i]};
}
template <std::size_t G>
inline void scatter(double* const* p, std::size_t j, std::size_t i, const Pair& v) {
    if constexpr (G == 1) {
        p[0][i] = v[0];
    } else {
        p[2 * j][i] = v[0];
        p[2 * j + 1][i] = v[1];
    }
}

// How the lanes of a call read their bars.
enum class Bars {
    Own,        // each lane its own series (assets)
    Shared,     // every lane the bar of lane 0's series (option sets)
    SharedOne,  // the same, and every lane's previous close is the same, so
                // the true range is one value per bar
};

// Bars [from, to) of G lanes. The records of the lanes live in atr[] and
// pc[], their multipliers in m[] and h[]. NATR's value is (atr / close) * 100.
// A leaf function: the lane vectors stay in registers across the bar loop.
template <std::size_t G, Bars R, bool Natr, bool Atr, bool Tr>
[[gnu::noinline]] void lane_bars(const Streams<G>& io, double* atr, double* pc, const double* m, const double* h,
                                 std::size_t from, std::size_t to) {
    using V = Pair;
    constexpr std::size_t P = vectors<G>;
    const Streams<G> s = io;  // local copies of the pointers, kept in registers
    std::array<V, P> a, c_prev, mv, hv;
    for (std::size_t j = 0; j < P; ++j) {
        a[j] = load<G>(atr, j);
        c_prev[j] = load<G>(pc, j);
        mv[j] = load<G>(m, j);
        hv[j] = load<G>(h, j);
    }
    for (std::size_t i = from; i < to; ++i) {
        V t1;
        if constexpr (R == Bars::SharedOne) {
            t1 = atr_simd::true_range(V(s.high[0][i]), V(s.low[0][i]), c_prev[0]);
            for (std::size_t j = 0; j < P; ++j) c_prev[j] = V(s.close[0][i]);
        }
        for (std::size_t j = 0; j < P; ++j) {
            V t, cl;
            if constexpr (R == Bars::Own) {
                cl = gather<G>(s.close.data(), j, i);
                t = atr_simd::true_range(gather<G>(s.high.data(), j, i), gather<G>(s.low.data(), j, i), c_prev[j]);
                c_prev[j] = cl;
            } else if constexpr (R == Bars::Shared) {
                cl = V(s.close[0][i]);
                t = atr_simd::true_range(V(s.high[0][i]), V(s.low[0][i]), c_prev[j]);
                c_prev[j] = cl;
            } else {
                cl = c_prev[j];
                t = t1;
            }
            a[j] = atr_simd::wilder_step(a[j], mv[j], hv[j], t);
            if constexpr (Natr) {
                const V ratio = a[j] / cl;
                scatter<G>(s.natr.data(), j, i, ratio * V(100.0));
            }
            if constexpr (Atr) scatter<G>(s.atr.data(), j, i, a[j]);
            if constexpr (Tr) scatter<G>(s.tr.data(), j, i, t);
        }
    }
    for (std::size_t j = 0; j < P; ++j) {
        store<G>(atr, j, a[j]);
        store<G>(pc, j, c_prev[j]);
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

// Lanes per kernel call and bars per block. Over assets every lane streams
// three inputs and up to three outputs of its own: a pair at a time keeps the
// streams few enough for the prefetchers, and no load of one lane lands next
// to a store of another at the same page offset (separately allocated series
// often share their offsets). Over option sets the bar is shared and each
// lane only writes: four lanes per call, over blocks of bars so that every
// block's inputs are still in the first-level cache for the next group.
inline constexpr std::size_t series_group = 2;
inline constexpr std::size_t shared_group = 4;
inline constexpr std::size_t shared_block = 512;

// One scheduler batch: gather into the lane record, run the groups, scatter
// back. Whether optional outputs are written is decided once per batch (all
// units share one selection).
template <Layout L, bool Shared, std::size_t W>
void run_batch(const lanes::Batch<W, atr::State, Params>& b) {
    auto st = atr_simd::SimdState<W>::create(b.lanes);
    Streams<W> io;
    std::array<double, W> m, h, a, pc;
    for (std::size_t k = 0; k < W; ++k) {
        const std::size_t in = Shared ? 0 : k;
        io.high[k] = b.inputs[in][0].data();
        io.low[k] = b.inputs[in][1].data();
        io.close[k] = b.inputs[in][2].data();
        io.natr[k] = slots(b, k, L.natr, false);
        io.atr[k] = slots(b, k, L.atr, false);
        io.tr[k] = slots(b, k, L.tr, true);
        m[k] = b.params[k]->multipliers[0];
        h[k] = b.params[k]->multipliers[1];
        a[k] = st.atr[k];
        pc[k] = st.prev_close[k];
    }
    ensure(b.inputs[0][0].size() >= b.steps, "atr lanes: window shorter than the step");
    constexpr bool natr = L.natr >= 0;
    constexpr std::size_t G0 = Shared ? shared_group : series_group;
    constexpr std::size_t G = W < G0 ? W : G0;
    const std::size_t block = Shared ? shared_block : (b.steps ? b.steps : 1);
    // Option sets of one series stand at the same bar, so their previous
    // closes are the same close; checked rather than assumed.
    bool one_close = Shared;
    for (std::size_t k = 1; k < W && one_close; ++k)
        one_close = std::memcmp(&pc[k], &pc[0], sizeof(double)) == 0;
    auto run = [&]<Bars R>(auto with_atr, auto with_tr) {
        constexpr bool A = decltype(with_atr)::value, T = decltype(with_tr)::value;
        for (std::size_t from = 0; from < b.steps; from += block) {
            const std::size_t to = std::min(b.steps, from + block);
            for (std::size_t k = 0; k < W; k += G) {
                Streams<G> g;
                for (std::size_t j = 0; j < G; ++j) {
                    g.high[j] = io.high[k + j];
                    g.low[j] = io.low[k + j];
                    g.close[j] = io.close[k + j];
                    g.natr[j] = io.natr[k + j];
                    g.atr[j] = io.atr[k + j];
                    g.tr[j] = io.tr[k + j];
                }
                lane_bars<G, R, natr, A, T>(g, a.data() + k, pc.data() + k, m.data() + k, h.data() + k, from, to);
            }
        }
    };
    with_flags(io.atr[0] != nullptr, io.tr[0] != nullptr, [&](auto with_atr, auto with_tr) {
        if constexpr (!Shared)
            run.template operator()<Bars::Own>(with_atr, with_tr);
        else if (one_close)
            run.template operator()<Bars::SharedOne>(with_atr, with_tr);
        else
            run.template operator()<Bars::Shared>(with_atr, with_tr);
    });
    for (std::size_t k = 0; k < W; ++k) {
        st.atr[k] = a[k];
        st.prev_close[k] = pc[k];
    }
    st.write_states(b.lanes);
}

}  // namespace kelvox::indicators::atr_lanes

namespace kelvox::indicators::atr {

// The lane description of ATR: the lane state is the ATR record.
struct AtrDriver {
    static constexpr std::size_t inputs = 3;
    using State = IndicatorState;
    using Lane = atr::State;
    using Params = atr_lanes::Params;

    static std::optional<Params> parse(std::span<const double> o) { return atr_lanes::parse(o); }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.period, 1); }
    static bool valid(std::span<const double> o) { return o[0] >= 1.0; }

    static lanes::Seed<Lane> seed(const common::Inputs<3>& in, const Params& p, common::OptionalOutputs sel) {
        return atr_lanes::seed(in, p, {true}, sel.get(0));
    }
    static constexpr atr_lanes::Layout layout{-1, 0, 1};
    template <std::size_t W>
    static void run_assets(const lanes::Batch<W, Lane, Params>& b) {
        atr_lanes::run_batch<layout, false, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        atr_lanes::run_batch<layout, true, W>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return IndicatorState{lane, p.multipliers};
    }
};

}  // namespace kelvox::indicators::atr

KELVOX_LANE_ENTRY_POINTS(atr, ::kelvox::indicators::atr::AtrDriver)
