// ATR over N series or N periods at once on the lane runners. Every unit is
// seeded with the single-series warm-up (the mean form of the ATR record);
// the steady state runs the lane step of atr_simd: the Wilder update in the
// single-series order on the lane true range. On bars with low <= high and
// neither NaN the lane true range is the single-series one, so every unit
// gets the bits of a single-series call there.
#pragma once
#include <array>
#include <cstdint>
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

// Per lane, where the bar loop writes.
template <std::size_t W>
struct Targets {
    std::array<double*, W> natr{}, atr{}, tr{};
};

// One bar's values into lane k's slots.
template <bool Natr, bool Atr, bool Tr, class V>
inline void put(double* const* natr_out, double* const* atr_out, double* const* tr_out, std::size_t k, std::size_t i,
                const V& a, const V& t, const V& c) {
    if constexpr (Natr) natr_out[k][i] = math::lane(c, k);
    if constexpr (Atr) atr_out[k][i] = math::lane(a, k);
    if constexpr (Tr) tr_out[k][i] = math::lane(t, k);
}

// G series advanced together, each lane reading its own bars; the record of
// lane k lives in atr[k] and pc[k]. A leaf function, so the lane vectors stay
// in registers across the bar loop. NATR's value is (atr / close) * 100.
template <std::size_t G, bool Natr, bool Atr, bool Tr>
[[gnu::noinline]] void series_bars(const double* const* high, const double* const* low, const double* const* close,
                                   double* const* natr_out, double* const* atr_out, double* const* tr_out, double* atr,
                                   double* pc, double m, double h, std::size_t steps) {
    using V = math::Lanes<G>;
    V a, c_prev;
    const V mv(m), hv(h);
    for (std::size_t k = 0; k < G; ++k) {
        math::lane(a, k) = atr[k];
        math::lane(c_prev, k) = pc[k];
    }
    for (std::size_t i = 0; i < steps; ++i) {
        V hi, lo, cl;
        for (std::size_t k = 0; k < G; ++k) {
            math::lane(hi, k) = high[k][i];
            math::lane(lo, k) = low[k][i];
            math::lane(cl, k) = close[k][i];
        }
        const V t = atr_simd::true_range(hi, lo, c_prev);
        a = atr_simd::wilder_step(a, mv, hv, t);
        V nv{};
        if constexpr (Natr) {
            const V ratio = a / cl;
            nv = ratio * V(100.0);
        }
        c_prev = cl;
        for (std::size_t k = 0; k < G; ++k) put<Natr, Atr, Tr>(natr_out, atr_out, tr_out, k, i, a, t, nv);
    }
    for (std::size_t k = 0; k < G; ++k) {
        atr[k] = math::lane(a, k);
        pc[k] = math::lane(c_prev, k);
    }
}

// G periods over one series: every lane reads the same bar, each with its own
// multipliers.
template <std::size_t G, bool Natr, bool Atr, bool Tr>
[[gnu::noinline]] void shared_bars(const double* high, const double* low, const double* close, double* const* natr_out,
                                   double* const* atr_out, double* const* tr_out, double* atr, double* pc,
                                   const double* m, const double* h, std::size_t steps) {
    using V = math::Lanes<G>;
    V a, c_prev, mv, hv;
    for (std::size_t k = 0; k < G; ++k) {
        math::lane(a, k) = atr[k];
        math::lane(c_prev, k) = pc[k];
        math::lane(mv, k) = m[k];
        math::lane(hv, k) = h[k];
    }
    for (std::size_t i = 0; i < steps; ++i) {
        const V cl(close[i]);
        const V t = atr_simd::true_range(V(high[i]), V(low[i]), c_prev);
        a = atr_simd::wilder_step(a, mv, hv, t);
        V nv{};
        if constexpr (Natr) {
            const V ratio = a / cl;
            nv = ratio * V(100.0);
        }
        c_prev = cl;
        for (std::size_t k = 0; k < G; ++k) put<Natr, Atr, Tr>(natr_out, atr_out, tr_out, k, i, a, t, nv);
    }
    for (std::size_t k = 0; k < G; ++k) {
        atr[k] = math::lane(a, k);
        pc[k] = math::lane(c_prev, k);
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

// Lane groups of at most this many lanes run in one kernel call: wide enough
// to hide the update's latency, narrow enough to keep a group in registers.
inline constexpr std::size_t series_group = 4;
inline constexpr std::size_t shared_group = 16;

// One scheduler batch over assets: gather into the lane record, run the
// groups, scatter back. Whether optional outputs are written is decided once
// per batch (all units share one selection).
template <Layout L, std::size_t W>
void run_series(const lanes::Batch<W, atr::State, Params>& b) {
    auto st = atr_simd::SimdState<W>::create(b.lanes);
    std::array<const double*, W> hi, lo, cl;
    Targets<W> out;
    for (std::size_t k = 0; k < W; ++k) {
        hi[k] = b.inputs[k][0].data();
        lo[k] = b.inputs[k][1].data();
        cl[k] = b.inputs[k][2].data();
        out.natr[k] = slots(b, k, L.natr, false);
        out.atr[k] = slots(b, k, L.atr, false);
        out.tr[k] = slots(b, k, L.tr, true);
    }
    const atr::Multipliers& m = b.params[0]->multipliers;
    constexpr bool natr = L.natr >= 0;
    constexpr std::size_t G = W < series_group ? W : series_group;
    with_flags(out.atr[0] != nullptr, out.tr[0] != nullptr, [&](auto with_atr, auto with_tr) {
        for (std::size_t k = 0; k < W; k += G)
            series_bars<G, natr, decltype(with_atr)::value, decltype(with_tr)::value>(
                hi.data() + k, lo.data() + k, cl.data() + k, out.natr.data() + k, out.atr.data() + k,
                out.tr.data() + k, &st.atr[k], &st.prev_close[k], m[0], m[1], b.steps);
    });
    st.write_states(b.lanes);
}

// One scheduler batch over option sets: all lanes stand at the same bar of
// the one series, so lane 0's windows serve every lane.
template <Layout L, std::size_t W>
void run_shared(const lanes::Batch<W, atr::State, Params>& b) {
    auto st = atr_simd::SimdState<W>::create(b.lanes);
    Targets<W> out;
    std::array<double, W> m, h;
    for (std::size_t k = 0; k < W; ++k) {
        out.natr[k] = slots(b, k, L.natr, false);
        out.atr[k] = slots(b, k, L.atr, false);
        out.tr[k] = slots(b, k, L.tr, true);
        m[k] = b.params[k]->multipliers[0];
        h[k] = b.params[k]->multipliers[1];
    }
    ensure(b.inputs[0][0].size() >= b.steps, "atr lanes: window shorter than the step");
    const double* high = b.inputs[0][0].data();
    const double* low = b.inputs[0][1].data();
    const double* close = b.inputs[0][2].data();
    constexpr bool natr = L.natr >= 0;
    constexpr std::size_t G = W < shared_group ? W : shared_group;
    with_flags(out.atr[0] != nullptr, out.tr[0] != nullptr, [&](auto with_atr, auto with_tr) {
        for (std::size_t k = 0; k < W; k += G)
            shared_bars<G, natr, decltype(with_atr)::value, decltype(with_tr)::value>(
                high, low, close, out.natr.data() + k, out.atr.data() + k, out.tr.data() + k, &st.atr[k],
                &st.prev_close[k], m.data() + k, h.data() + k, b.steps);
    });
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
        atr_lanes::run_series<layout, W>(b);
    }
    template <std::size_t W>
    static void run_options(const lanes::Batch<W, Lane, Params>& b) {
        atr_lanes::run_shared<layout, W>(b);
    }
    static State finish(const common::Inputs<3>&, const Params& p, Lane&& lane) {
        return IndicatorState{lane, p.multipliers};
    }
};

}  // namespace kelvox::indicators::atr

KELVOX_LANE_ENTRY_POINTS(atr, ::kelvox::indicators::atr::AtrDriver)
