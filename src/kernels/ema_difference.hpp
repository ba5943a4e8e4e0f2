// Oscillators built on the difference of two exponential moving averages
// (APO, PPO, MACD, KVO): one shape, written once here. Each keeps a short
// and a long EMA (and MACD a signal EMA of their difference), seeded with
// its first value, as multiplier pairs (a, 1 - a), a = 2 / (p + 1), stepped
// by the EMA step (smoothing_run.hpp). An indicator describes itself with a
// few members (`Shape` below); the single-series steady run, the
// continuation, the saved state, the output sizes and the lane paths (a
// chain kernel and the lane spec) are the same for all four.
//
// A description S:
//   static constexpr std::size_t ins;     // input series (1; KVO 4)
//   static constexpr std::size_t values;  // running values; [0] short EMA, [1] long EMA
//   static constexpr std::size_t pairs;   // multiplier pairs (short, long[, signal])
//   static constexpr std::size_t tops;    // required outputs, before short_ema and long_ema
//   static constexpr bool state_first;    // the saved state's order: {state, multipliers}
//                                         // (else {multipliers, state})
//   static constexpr bool ordered;        // a restored long alpha may not pass the short one
//   static constexpr bool apart;          // optional, with `ordered`: the options keep the
//                                         // truncated periods apart, so the long alpha is
//                                         // below the short one
//   using State;                          // the running-value record
//   using Options;                        // the option facts; Params holds the truncated
//                                         // periods (short, long[, signal]) as `periods`
//   static std::array<double*, values> fields(State&);
//   template <class D> static void step(D (&v)[values], const D (&m)[2 * pairs],
//                                       const D (&x)[ins], D (&top)[tops]);
//                                         // one position; D is double or a lane pack
// Optionally, where a required output is work the chain does not wait on
// (PPO's division):
//   static constexpr std::size_t carried;  // values `step` hands out instead of the tops
//   template <class D> static void along(const D (&c)[carried], D (&top)[tops]);
// The single-series run then takes `along` over blocks of steps, a register
// of positions at a time, between the chain's steps of the next block (the
// same operations on the same values).
//   static std::uint64_t start(const Params&);             // first steady position
//   static std::array<std::uint64_t, tops + 2> firsts(const Params&);
//                                         // position of each output's first slot
//   static State init_state(const common::Inputs<ins>&, const Params&, common::Outputs&);
//                                         // warm-up: positions before start(), writing
//                                         // the slots they own
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/chains.hpp"
#include "kernels/smoothing_run.hpp"
#include "lanes/runner.hpp"
#include "math/period.hpp"

namespace kelvox::kernels::ema_difference {

namespace lp = lane_packs;

using Pair = std::array<double, 2>;
using smoothing::ema_step;

// The short and the long EMA of one value: v[0] with the pair m[0], m[1],
// v[1] with m[2], m[3].
template <class D, std::size_t N, std::size_t M>
inline void two_emas(D (&v)[N], const D (&m)[M], D x) {
    v[0] = ema_step(v[0], m[0], m[1], x);
    v[1] = ema_step(v[1], m[2], m[3], x);
}

// One option set in working form: the truncated periods.
struct Params {
    std::array<std::uint64_t, 3> periods{};  // short, long, signal (MACD)
};

// The first N options, truncated.
template <std::size_t N>
Params periods_of(std::span<const double> o) {
    Params p;
    for (std::size_t k = 0; k < N; ++k) p.periods[k] = math::to_period(o[k]);
    return p;
}

// Two periods, short >= 1 and long > short (NaN fails); the shortest series
// is the truncated long period plus Extra.
template <std::uint64_t Extra>
struct ShortLong {
    static constexpr std::size_t count = 2;
    using Params = ema_difference::Params;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > o[0]; }
    static Params parse(std::span<const double> o) { return periods_of<2>(o); }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.periods[1], Extra); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[1])) + Extra; }
};

template <class S>
using ParamsOf = typename S::Options::Params;

// The multiplier pairs of an option set, one per period.
template <class S>
std::array<Pair, S::pairs> multipliers_of(const ParamsOf<S>& p) {
    std::array<Pair, S::pairs> m;
    for (std::size_t k = 0; k < S::pairs; ++k) m[k] = smoothing::ema_multipliers(p.periods[k]);
    return m;
}

// The running values of the oscillators that keep the two EMAs alone (APO,
// PPO).
struct TwoEmas {
    double short_ema = 0.0;
    double long_ema = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_ema", &TwoEmas::short_ema),
                               json::field("long_ema", &TwoEmas::long_ema));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

template <class S>
concept Along = requires { S::carried; };

// Whether a restored long alpha must be below the short one, not merely at
// most it.
template <class S>
constexpr bool apart() {
    if constexpr (requires { S::apart; })
        return S::apart;
    else
        return false;
}

// Values `step` hands out per position.
template <class S>
constexpr std::size_t carried() {
    if constexpr (Along<S>)
        return S::carried;
    else
        return S::tops;
}

// The required outputs of one position from what `step` handed out.
template <class S, class D>
inline void tops_of(const D (&c)[carried<S>()], D (&t)[S::tops]) {
    if constexpr (Along<S>) {
        S::along(c, t);
    } else {
        for (std::size_t k = 0; k < S::tops; ++k) t[k] = c[k];
    }
}

template <class S>
inline constexpr std::size_t output_count = S::tops + 2;

// The outputs over n positions: output k from position firsts[k] on; the
// optional short_ema and long_ema only where selected.
template <class S>
common::Outputs allocate(std::size_t n, const ParamsOf<S>& p, common::OptionalOutputs sel) {
    const auto f = S::firsts(p);
    common::Outputs out;
    out.reserve(output_count<S>);
    for (std::size_t k = 0; k < output_count<S>; ++k) {
        const bool wanted = k < S::tops || sel.get(k - S::tops);
        ensure(f[k] <= n, "ema difference: output starts after the series");
        out.emplace_back(wanted ? n - f[k] : 0);
    }
    return out;
}

// The steady steps of x[0 .. n) from the running values in `st`: top output
// k to top[k][i], the EMAs to sh[i] / lo[i] where wanted. A leaf, so the
// running values stay in registers. With `along`, blocks of steps hand their
// values to a row first and `along` runs over the row a register of
// positions at a time, off the chain, between the next block's steps.
template <class S, bool Short, bool Long>
[[gnu::noinline]] void steady_loop(const std::array<const double*, S::ins> x, std::size_t n, double* values,
                                   const double* mult, const std::array<double*, S::tops> top, double* sh,
                                   double* lo) {
    constexpr std::size_t C = carried<S>();
    double v[S::values], m[2 * S::pairs];
    for (std::size_t k = 0; k < S::values; ++k) v[k] = values[k];
    for (std::size_t k = 0; k < 2 * S::pairs; ++k) m[k] = mult[k];
    if constexpr (Along<S>) {
        // Rows of B positions, two in turn: while the chain fills one, the
        // packs of the other run between its steps, one pack per P steps,
        // filling the chain's gaps instead of waiting for a pass of their
        // own.
        constexpr std::size_t B = 256, P = lp::native_width;
        alignas(64) double row[2][C][B];
        const auto along_at = [&]<std::size_t W>(const double (&r)[C][B], std::size_t j, std::size_t at) {
            lp::Pack<W> c[C], t[S::tops];
            for (std::size_t k = 0; k < C; ++k) c[k] = lp::load<W>(r[k] + j);
            S::along(c, t);
            for (std::size_t k = 0; k < S::tops; ++k) lp::store<W>(top[k] + at, t[k]);
        };
        // Positions [from, to) of the row r, whose first position is i0.
        const auto along_rest = [&](const double (&r)[C][B], std::size_t i0, std::size_t from, std::size_t to) {
            std::size_t j = from;
            for (; j + P <= to; j += P) along_at.template operator()<P>(r, j, i0 + j);
            for (; j < to; ++j) along_at.template operator()<1>(r, j, i0 + j);
        };
        const auto chain_step = [&](double (&r)[C][B], std::size_t i0, std::size_t j) {
            double xi[S::ins], c[C];
            for (std::size_t s = 0; s < S::ins; ++s) xi[s] = x[s][i0 + j];
            S::step(v, m, xi, c);
            for (std::size_t k = 0; k < C; ++k) r[k][j] = c[k];
            if constexpr (Short) sh[i0 + j] = v[0];
            if constexpr (Long) lo[i0 + j] = v[1];
        };
        std::size_t prev_i0 = 0, prev_b = 0, cur = 0;
        for (std::size_t i0 = 0; i0 < n; i0 += B, cur ^= 1) {
            const std::size_t b = n - i0 < B ? n - i0 : B;
            std::size_t j = 0, done = 0;
            for (; j + P <= b; j += P) {
#pragma GCC unroll 4
                for (std::size_t u = 0; u < P; ++u) chain_step(row[cur], i0, j + u);
                if (j + P <= prev_b) {
                    along_at.template operator()<P>(row[cur ^ 1], j, prev_i0 + j);
                    done = j + P;
                }
            }
            for (; j < b; ++j) chain_step(row[cur], i0, j);
            along_rest(row[cur ^ 1], prev_i0, done, prev_b);
            prev_i0 = i0;
            prev_b = b;
        }
        along_rest(row[cur ^ 1], prev_i0, 0, prev_b);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            double xi[S::ins], t[S::tops];
            for (std::size_t s = 0; s < S::ins; ++s) xi[s] = x[s][i];
            S::step(v, m, xi, t);
            for (std::size_t k = 0; k < S::tops; ++k) top[k][i] = t[k];
            if constexpr (Short) sh[i] = v[0];
            if constexpr (Long) lo[i] = v[1];
        }
    }
    for (std::size_t k = 0; k < S::values; ++k) values[k] = v[k];
}

// n steady steps of x from the state, writing out[k][0 .. n) where out[k]
// is not null (the top outputs always).
template <class S>
void run(const std::array<const double*, S::ins>& x, std::size_t n, typename S::State& st,
         const std::array<Pair, S::pairs>& mult, const std::array<double*, output_count<S>>& out) {
    const auto f = S::fields(st);
    double v[S::values], m[2 * S::pairs];
    for (std::size_t k = 0; k < S::values; ++k) v[k] = *f[k];
    for (std::size_t k = 0; k < S::pairs; ++k) {
        m[2 * k] = mult[k][0];
        m[2 * k + 1] = mult[k][1];
    }
    std::array<double*, S::tops> top;
    for (std::size_t k = 0; k < S::tops; ++k) {
        ensure(out[k] != nullptr || n == 0, "ema difference: a required output missing");
        top[k] = out[k];
    }
    double* sh = out[S::tops];
    double* lo = out[S::tops + 1];
    if (sh && lo)
        steady_loop<S, true, true>(x, n, v, m, top, sh, lo);
    else if (sh)
        steady_loop<S, true, false>(x, n, v, m, top, sh, lo);
    else if (lo)
        steady_loop<S, false, true>(x, n, v, m, top, sh, lo);
    else
        steady_loop<S, false, false>(x, n, v, m, top, sh, lo);
    for (std::size_t k = 0; k < S::values; ++k) *f[k] = v[k];
}

// Positions [from, to) of a series whose output k holds position pos at slot
// pos - firsts[k] (empty outputs not written). A position before some
// written output's first slot (MACD's long EMA when its signal period is 1)
// runs on its own, that output left out. With `lone_only` only those
// positions run; returns the position after the last one run.
template <class S>
std::uint64_t steady(const common::Inputs<S::ins>& in, std::uint64_t from, std::uint64_t to, typename S::State& st,
                     const ParamsOf<S>& p, common::Outputs& out, bool lone_only = false) {
    const auto f = S::firsts(p);
    ensure(out.size() == output_count<S>, "ema difference: outputs of another count");
    for (const auto& s : in) ensure(s.size() >= to, "ema difference: series shorter than the run");
    const auto at = [&](std::uint64_t pos) {
        std::array<double*, output_count<S>> o{};
        for (std::size_t k = 0; k < output_count<S>; ++k) {
            if (out[k].empty() || pos < f[k]) continue;
            ensure(out[k].size() >= (to - pos) + (pos - f[k]), "ema difference: output too short");
            o[k] = out[k].data() + (pos - f[k]);
        }
        return o;
    };
    const auto lone = [&](std::uint64_t pos) {
        for (std::size_t k = 0; k < output_count<S>; ++k)
            if (!out[k].empty() && pos < f[k]) return true;
        return false;
    };
    const auto mult = multipliers_of<S>(p);
    std::uint64_t pos = from;
    for (; pos < to && lone(pos); ++pos) {
        std::array<const double*, S::ins> x;
        for (std::size_t s = 0; s < S::ins; ++s) x[s] = in[s].data() + pos;
        run<S>(x, 1, st, mult, at(pos));
    }
    if (lone_only || pos >= to) return pos;
    std::array<const double*, S::ins> x;
    for (std::size_t s = 0; s < S::ins; ++s) x[s] = in[s].data() + pos;
    run<S>(x, to - pos, st, mult, at(pos));
    return to;
}

// The saved state of an oscillator S: its multiplier pairs and its running
// values, in S's order.
template <class S>
struct IndicatorState {
    std::array<Pair, S::pairs> multipliers{};  // (short, long[, signal]), each (a, 1 - a)
    typename S::State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        if constexpr (S::state_first)
            return std::make_tuple(json::field("state", &IndicatorState::state),
                                   json::field("multipliers", &IndicatorState::multipliers));
        else
            return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                                   json::field("state", &IndicatorState::state));
    }

    // One value per new position in every computed output; no positions (or
    // series of unequal length) are refused with the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<S::ins>& inputs, common::OptionalOutputs sel = {});

    // No window; each multiplier pair must be one a period makes (a in
    // (0, 1], then 1 - a); where S is `ordered`, the long EMA's alpha at most
    // the short one's (periods that truncate alike share one), and below it
    // where S keeps the periods `apart` (two periods apart give one alpha
    // only beyond 2^51, which no series holds).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        for (std::size_t i = 0; i < S::pairs; ++i) {
            const std::string field = "multipliers[" + std::to_string(i) + "]";
            if (auto v = json::state_check::check_smoothing_pair(multipliers[i], field)) return v;
        }
        if constexpr (S::ordered) {
            const Pair& s = multipliers[0];
            const Pair& l = multipliers[1];
            if (apart<S>() ? !(l[0] < s[0]) : !(l[0] <= s[0]))
                return json::state_check::value_out_of_range(
                    l[0], std::string("multipliers[1][0] ") + (apart<S>() ? "below" : "at most") +
                              " multipliers[0][0] " + json::state_check::number_text(s[0]));
        }
        return std::nullopt;
    }
};

// The single-series computation once the options and lengths are checked.
template <class S>
std::pair<common::Outputs, IndicatorState<S>> compute(const common::Inputs<S::ins>& in, const ParamsOf<S>& p,
                                                      common::OptionalOutputs sel) {
    const std::size_t n = in[0].size();
    common::Outputs out = allocate<S>(n, p, sel);
    typename S::State st = S::init_state(in, p, out);
    steady<S>(in, S::start(p), n, st, p, out);
    return {std::move(out), IndicatorState<S>{multipliers_of<S>(p), st}};
}

// The computation of `indicator`: the options first, then the lengths.
template <class S>
Result<std::pair<common::Outputs, IndicatorState<S>>> indicator(const common::Inputs<S::ins>& in,
                                                                std::span<const double> options,
                                                                common::OptionalOutputs sel) {
    const auto checked = kelvox::options::check<typename S::Options>(in, options);
    if (!checked) return checked.error();
    return compute<S>(in, checked.value(), sel);
}

// The continuation: one value per new position in every computed output;
// no positions (or series of unequal length) leave the state untouched.
template <class S>
Result<common::Outputs> continue_run(IndicatorState<S>& is, const common::Inputs<S::ins>& in,
                                     common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(in, 1); !st) return st.error();
    const std::size_t n = in[0].size();
    common::Outputs out;
    out.reserve(output_count<S>);
    for (std::size_t k = 0; k < output_count<S>; ++k)
        out.emplace_back(k < S::tops || sel.get(k - S::tops) ? n : 0);
    std::array<const double*, S::ins> x;
    for (std::size_t s = 0; s < S::ins; ++s) x[s] = in[s].data();
    std::array<double*, output_count<S>> o{};
    for (std::size_t k = 0; k < output_count<S>; ++k) o[k] = out[k].empty() ? nullptr : out[k].data();
    run<S>(x, n, is.state, is.multipliers, o);
    return out;
}

template <class S>
Result<common::Outputs> IndicatorState<S>::batch_indicator(const common::Inputs<S::ins>& inputs,
                                                           common::OptionalOutputs sel) {
    return continue_run<S>(*this, inputs, sel);
}

// The warm-up of the oscillators that keep the two EMAs alone (APO, PPO):
// both from x[0], stepped over positions 1 .. end - 1; the short EMA of
// positions s .. end - 1 goes to its first slots (out[1], when selected).
template <class S>
TwoEmas warm_up_two(common::Slice x, const ParamsOf<S>& p, std::uint64_t end, common::Outputs& out) {
    ensure(!x.empty() && end <= x.size(), "ema difference: warm-up outside the series");
    const std::uint64_t s = p.periods[0];
    const auto mult = multipliers_of<S>(p);
    double v[2] = {x[0], x[0]};
    const double m[4] = {mult[0][0], mult[0][1], mult[1][0], mult[1][1]};
    common::Vec& sh = out[1];
    for (std::uint64_t i = 1; i < end; ++i) {
        two_emas(v, m, x[i]);
        if (!sh.empty() && i >= s) {
            ensure(i - s < sh.size(), "ema difference: short EMA slot outside its output");
            sh[i - s] = v[0];
        }
    }
    return TwoEmas{v[0], v[1]};
}

// W lanes of the steady step as a chain kernel: lane k reads its own series
// (all lanes series 0's window when Shared: one series, several option
// sets, each lane with its own multipliers) and writes the top outputs and
// the EMAs where wanted.
template <class S, std::size_t W, bool Shared, bool Short, bool Long>
struct Kernel : lp::RunningValues<W, S::values, Shared ? 2 * S::pairs : 0> {
    static constexpr std::size_t F = Shared ? 2 * S::pairs : 0;
    static constexpr std::size_t ins = S::ins;
    static constexpr std::size_t outs = S::tops + (Short ? 1 : 0) + (Long ? 1 : 0);
    // One shared series is one stream for all lanes.
    static constexpr std::size_t streams = (Shared ? 0 : S::ins) + outs;
    const double* in[S::ins][Shared ? 1 : W];
    double* out[outs][W];
    double m[2 * S::pairs];  // the one option set of a multi-series run

    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[ins]) const {
#pragma GCC unroll 4
        for (std::size_t s = 0; s < ins; ++s) x[s] = lp::load<V>(in[s][Shared ? 0 : lane] + i);
    }
    template <std::size_t V>
    void step(lp::RunningCarries<V, S::values, F>& c, const lp::Pack<V> (&x)[ins], lp::Pack<V> (&y)[outs]) const {
        lp::Pack<V> mm[2 * S::pairs];
#pragma GCC unroll 6
        for (std::size_t f = 0; f < 2 * S::pairs; ++f) {
            if constexpr (Shared)
                mm[f] = c.factor[f];
            else
                mm[f] = lp::broadcast<V>(m[f]);
        }
        lp::Pack<V> h[carried<S>()], t[S::tops];
        S::step(c.value, mm, x, h);
        tops_of<S>(h, t);
#pragma GCC unroll 4
        for (std::size_t k = 0; k < S::tops; ++k) y[k] = t[k];
        if constexpr (Short) y[S::tops] = c.value[0];
        if constexpr (Long) y[outs - 1] = c.value[1];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
#pragma GCC unroll 5
        for (std::size_t o = 0; o < outs; ++o) lp::store<V>(out[o][lane] + i, y[o]);
    }
};

// The lane spec of an oscillator S (see runner.hpp): every unit warmed up by
// the single-series warm-up, the steady steps in lanes, each lane doing the
// single-series step, so every unit gets the single-series bits.
template <class S>
struct Driver {
    static constexpr std::size_t inputs = S::ins;
    using State = IndicatorState<S>;
    using Lane = typename S::State;
    using Options = typename S::Options;
    using Params = ParamsOf<S>;

    static lanes::Seed<Lane> seed(const common::Inputs<S::ins>& in, const Params& p, common::OptionalOutputs sel) {
        const std::size_t n = in[0].size();
        lanes::Seed<Lane> s;
        s.outputs = allocate<S>(n, p, sel);
        s.lane = S::init_state(in, p, s.outputs);
        const std::uint64_t pos = steady<S>(in, S::start(p), n, s.lane, p, s.outputs, true);
        const auto f = S::firsts(p);
        s.in_pos = pos;
        s.out_pos = pos - f[0];
        for (std::size_t k = 0; k < output_count<S>; ++k)
            s.out_shift[k] = static_cast<std::int64_t>(f[0]) - static_cast<std::int64_t>(f[k]);
        return s;
    }

    template <std::size_t W, bool Shared, bool Short, bool Long>
    static void run_kernel(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<S, W, Shared, Short, Long> k;
        // A selected output with no slots in some lane (a series too short
        // for it) writes there into scratch.
        std::vector<double> sink;
        for (std::size_t j = 0; j < W; ++j) {
            if (!Shared || j == 0)
                for (std::size_t s = 0; s < S::ins; ++s) k.in[s][j] = b.input(j, s).data();
            std::size_t o = 0;
            for (std::size_t t = 0; t < output_count<S>; ++t) {
                const bool on = t < S::tops || (t == S::tops ? Short : Long);
                if (!on) continue;
                const std::span<double> w = b.output(j, t);
                if (!w.empty()) {
                    k.out[o++][j] = w.data();
                } else {
                    if (sink.empty()) sink.resize(b.steps);
                    k.out[o++][j] = sink.data();
                }
            }
            const auto f = S::fields(b.lane(j));
            for (std::size_t v = 0; v < S::values; ++v) k.value[v][j] = f[v];
            if constexpr (Shared) {
                const auto m = multipliers_of<S>(b.param(j));
                for (std::size_t q = 0; q < S::pairs; ++q) {
                    k.factor[2 * q][j] = m[q][0];
                    k.factor[2 * q + 1][j] = m[q][1];
                }
            } else {
                ensure(&b.param(j) == &b.param(0), "ema difference: lanes of another option set");
            }
        }
        const auto m = multipliers_of<S>(b.param(0));
        for (std::size_t q = 0; q < S::pairs; ++q) {
            k.m[2 * q] = m[q][0];
            k.m[2 * q + 1] = m[q][1];
        }
        lp::run_chains<W>(k, b.steps);
    }

    // The optional outputs a batch writes: those some lane has slots for.
    // Shared: every lane reads series 0's window (one series, several
    // option sets, each lane with its own multipliers).
    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        const bool sh = b.any_output(S::tops), lo = b.any_output(S::tops + 1);
        if (sh && lo)
            run_kernel<W, Shared, true, true>(b);
        else if (sh)
            run_kernel<W, Shared, true, false>(b);
        else if (lo)
            run_kernel<W, Shared, false, true>(b);
        else
            run_kernel<W, Shared, false, false>(b);
    }

    static State finish(const common::Inputs<S::ins>&, const Params& p, Lane&& lane) {
        return State{multipliers_of<S>(p), lane};
    }
};

}  // namespace kelvox::kernels::ema_difference
