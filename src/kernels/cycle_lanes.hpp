// The cycle indicators' one shape (the homodyne discriminator, MAMA, the
// instantaneous trendline, the adaptive sine wave, the trend mode and its
// Fisher transform, the sine wave over several periods): a bar step over a
// record of running values, written once over D = double or a lane pack and
// run on the chain driver. The single-series path runs it on one lane with
// the C library's maths (`Library`), the lane paths in packs with the lane
// maths (`Lanes`, kernels/lane_math.hpp). An indicator describes itself
// (U below); the chain kernel, the single-series run and the lane spec are
// the same for all.
//
// A description U:
//   using Lane;                               // the unit's state
//   static constexpr std::size_t values;      // the unit's own running values
//   static constexpr std::size_t factors;     // its per-lane constants
//   static constexpr std::size_t carried;     // values the step hands out per bar
//   static constexpr std::size_t outputs;     // output arrays (null: not selected)
//   template <class D> using Series;          // the running values of the series the unit
//                                             // follows (hd::Running<D>: the homodyne; NoSeries)
//   static std::array<double*, values> fields(Lane&);
//   template <class D, class M>
//   static void step(Series<D>&, std::array<D, values>&, const std::array<D, factors>&, D x,
//                    std::array<D, carried>&, M);     // one bar on x, with the maths M
// The series record comes from the units' states: the homodyne's through
//   static auto& homodyne(Lane&);   // the homodyne discriminator's state
// (every ring by age, kernels/homodyne.hpp; the lane paths run each batch
// from rings in slot order, oldest first, after its oldest_first()), any
// other through
//   template <std::size_t V> static Series<Pack<V>> gather(Lane* const*);
//   template <std::size_t V> static void scatter(const Series<Pack<V>>&, Lane* const*);
// Optional:
//   template <std::size_t V> static Pack<V> read(const double* w, std::size_t lookback);
//        // the bar's input from the lane window at its step (default: w[lookback])
//   template <std::size_t V, class M> static void put(Lane&, const double* x,
//        const std::array<Pack<V>, carried>& y, const std::array<double*, outputs>& out);
//        // V bars' outputs from what their steps handed out, x their inputs
//        // (default: carried = outputs, each stored where selected)
// The lane spec (Driver<U>) also reads:
//   using Options;  using IndicatorState;
//   static std::array<double, factors> constants(const Params&, const Lane&);
// and, where the units of a multi-option run follow one series alike (the
// trend mode: one homodyne for every alpha), the split of the step:
//   static constexpr std::size_t shared;      // series values per bar
//   using SeriesMaths;                        // the maths of the series part
//   template <class D, class M> static void series_step(Series<D>&, D x, std::array<D, shared>&, M);
//   template <class D, class M> static void unit_step(std::array<D, values>&,
//        const std::array<D, factors>&, const std::array<D, shared>&, std::array<D, carried>&, M);
//   static void share(const Lane& from, Lane& to);   // the series part of one unit into another
// The series part then runs once per bar on the first unit, into rows that
// every unit's own part reads in lanes.
#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/internal_error.hpp"
#include "kernels/chains.hpp"
#include "kernels/homodyne.hpp"
#include "kernels/lane_math.hpp"
#include "kernels/packs.hpp"
#include "lanes/runner.hpp"

namespace kelvox::kernels::cycle_lanes {

namespace lp = lane_packs;
namespace hd = homodyne;

// The maths of the single-series paths: the C library's.
struct Library {
    static constexpr bool lanes = false;
    static double atan(double z) { return std::atan(z); }
    static double ln(double r) { return std::log(r); }
};

// The maths of the lane paths: the lane functions, for a double (the steps
// a lane runs alone) as for a pack.
struct Lanes {
    static constexpr bool lanes = true;
    template <class D>
    static D atan(D z) {
        return lane_math::atan(z);
    }
    template <class D>
    static D ln(D r) {
        return lane_math::ln(r);
    }
};

// The series record of a unit that follows none.
struct NoSeries {};

// A unit that follows the homodyne discriminator kept in its state as `hd`
// (MAMA, the instantaneous trendline, the adaptive sine wave).
template <class State>
struct OnHomodyne {
    template <class D>
    using Series = hd::Running<D>;
    static auto& homodyne(State& s) { return s.hd; }
};

namespace detail {

template <class U>
concept OnHomodyne = requires(typename U::Lane& s) { U::homodyne(s); };

template <class U>
concept OwnSeries = requires(typename U::Lane* const* s) { U::template gather<1>(s); };

template <class U>
concept Reads = requires(const double* w) { U::template read<1>(w, std::size_t{0}); };

template <class U>
concept Puts = requires(typename U::Lane& s, const double* x, const std::array<double, U::carried>& y,
                        const std::array<double*, U::outputs>& o) { U::template put<1, Library>(s, x, y, o); };

template <class U>
concept Splits = requires { U::shared; };

template <class U, std::size_t V>
using Series = typename U::template Series<lp::Pack<V>>;

template <class U, std::size_t V>
Series<U, V> gather_series(typename U::Lane* const* s) {
    if constexpr (OwnSeries<U>)
        return U::template gather<V>(s);
    else if constexpr (OnHomodyne<U>)
        return hd::gather<V>([&](std::size_t k) -> const auto& { return U::homodyne(*s[k]); });
    else
        return {};
}
template <class U, std::size_t V>
void scatter_series(const Series<U, V>& r, typename U::Lane* const* s) {
    if constexpr (OwnSeries<U>)
        U::template scatter<V>(r, s);
    else if constexpr (OnHomodyne<U>)
        hd::scatter<V>(r, [&](std::size_t k) -> auto& { return U::homodyne(*s[k]); });
}

// The units' own values, constants and outputs: what every kernel of the
// shape shares.
template <class U, std::size_t W>
struct Units {
    typename U::Lane* unit[W];
    double factor[U::factors > 0 ? U::factors : 1][W];
    double* out[U::outputs][W];  // null: not selected

    template <std::size_t V>
    struct Own {
        std::array<lp::Pack<V>, U::values> v;
        std::array<lp::Pack<V>, U::factors> f;
    };
    template <std::size_t V>
    Own<V> gather_own(std::size_t lane) const {
        Own<V> c;
        std::array<double*, U::values> p[V];
        for (std::size_t k = 0; k < V; ++k) p[k] = U::fields(*unit[lane + k]);
        for (std::size_t n = 0; n < U::values; ++n) c.v[n] = lp::make_pack<V>([&](std::size_t k) { return *p[k][n]; });
        for (std::size_t q = 0; q < U::factors; ++q)
            c.f[q] = lp::make_pack<V>([&](std::size_t k) { return factor[q][lane + k]; });
        return c;
    }
    template <std::size_t V>
    void scatter_own(std::size_t lane, const Own<V>& c) const {
        for (std::size_t k = 0; k < V; ++k) {
            const std::array<double*, U::values> p = U::fields(*unit[lane + k]);
            for (std::size_t n = 0; n < U::values; ++n) *p[n] = lp::lane<V>(c.v[n], k);
        }
    }
    // The outputs of V bars of one lane from step i on; x their inputs.
    template <std::size_t V, class M>
    void put(std::size_t lane, std::size_t i, const double* x, const std::array<lp::Pack<V>, U::carried>& y) const {
        std::array<double*, U::outputs> o;
        for (std::size_t q = 0; q < U::outputs; ++q) o[q] = out[q][lane] ? out[q][lane] + i : nullptr;
        if constexpr (Puts<U>) {
            U::template put<V, M>(*unit[lane], x, y, o);
        } else {
            static_assert(U::carried == U::outputs, "a step that hands out other values than its outputs puts them");
            for (std::size_t q = 0; q < U::outputs; ++q)
                if (o[q]) lp::store<V>(o[q], y[q]);
        }
    }
    void fill(std::size_t j, typename U::Lane& s, const std::array<double, U::factors>& f,
              const std::array<double*, U::outputs>& o) {
        unit[j] = &s;
        for (std::size_t q = 0; q < U::factors; ++q) factor[q][j] = f[q];
        for (std::size_t q = 0; q < U::outputs; ++q) out[q][j] = o[q];
    }
};

}  // namespace detail

// W units' bars as a chain kernel: lane k reads its window in[k] (lookback[k]
// values of history, then one value per step), runs the series part and its
// own step, and puts its outputs.
template <class U, std::size_t W, class M>
struct Kernel : detail::Units<U, W> {
    static constexpr std::size_t ins = 1, outs = U::carried;
    // A bar costs a few arctangents and divisions per lane, so the memory
    // streams never limit a pass; two packs interleaved hide the step's
    // latency.
    static constexpr std::size_t streams = 1;
    const double* in[W];
    std::size_t lookback[W];

    template <std::size_t V>
    struct Carry : detail::Units<U, W>::template Own<V> {
        detail::Series<U, V> series;
    };
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        Carry<V> c{this->template gather_own<V>(lane), detail::gather_series<U, V>(this->unit + lane)};
        return c;
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        detail::scatter_series<U, V>(c.series, this->unit + lane);
        this->template scatter_own<V>(lane, c);
    }
    template <std::size_t V>
    void read(std::size_t lane, std::size_t i, lp::Pack<V> (&x)[1]) const {
        if constexpr (detail::Reads<U>)
            x[0] = U::template read<V>(in[lane] + i, lookback[lane]);
        else
            x[0] = lp::load<V>(in[lane] + lookback[lane] + i);
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[outs]) const {
        std::array<lp::Pack<V>, outs> h;
        U::step(c.series, c.v, c.f, x[0], h, M{});
        for (std::size_t o = 0; o < outs; ++o) y[o] = h[o];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        std::array<lp::Pack<V>, outs> h;
        for (std::size_t o = 0; o < outs; ++o) h[o] = y[o];
        this->template put<V, M>(lane, i, in[lane] + lookback[lane] + i, h);
    }
};

// The series part of a unit as a chain kernel of one lane: the series values
// of each bar into rows.
template <class U, class M>
struct SeriesKernel {
    static constexpr std::size_t ins = 1, outs = U::shared;
    const double* in;
    typename U::Lane* unit;
    double* row[U::shared];

    template <std::size_t V>
    using Carry = detail::Series<U, V>;
    template <std::size_t V>
    Carry<V> gather(std::size_t) const {
        return detail::gather_series<U, V>(&unit);
    }
    template <std::size_t V>
    void scatter(std::size_t, const Carry<V>& c) const {
        detail::scatter_series<U, V>(c, &unit);
    }
    template <std::size_t V>
    void read(std::size_t, std::size_t i, lp::Pack<V> (&x)[1]) const {
        x[0] = lp::load<V>(in + i);
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[1], lp::Pack<V> (&y)[outs]) const {
        std::array<lp::Pack<V>, outs> s;
        U::series_step(c, x[0], s, M{});
        for (std::size_t o = 0; o < outs; ++o) y[o] = s[o];
    }
    template <std::size_t V>
    void write(std::size_t, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        for (std::size_t o = 0; o < outs; ++o) lp::store<V>(row[o] + i, y[o]);
    }
};

// W units' own parts over the rows of their one series.
template <class U, std::size_t W, class M>
struct UnitKernel : detail::Units<U, W> {
    static constexpr std::size_t ins = U::shared, outs = U::carried;
    // The rows are one stream for all lanes.
    static constexpr std::size_t streams = outs;
    const double* row[U::shared];
    const double* in;

    template <std::size_t V>
    using Carry = typename detail::Units<U, W>::template Own<V>;
    template <std::size_t V>
    Carry<V> gather(std::size_t lane) const {
        return this->template gather_own<V>(lane);
    }
    template <std::size_t V>
    void scatter(std::size_t lane, const Carry<V>& c) const {
        this->template scatter_own<V>(lane, c);
    }
    template <std::size_t V>
    void read(std::size_t, std::size_t i, lp::Pack<V> (&x)[ins]) const {
        for (std::size_t q = 0; q < ins; ++q) x[q] = lp::load<V>(row[q] + i);
    }
    template <std::size_t V>
    void step(Carry<V>& c, const lp::Pack<V> (&x)[ins], lp::Pack<V> (&y)[outs]) const {
        std::array<lp::Pack<V>, ins> s;
        std::array<lp::Pack<V>, outs> h;
        for (std::size_t q = 0; q < ins; ++q) s[q] = x[q];
        U::unit_step(c.v, c.f, s, h, M{});
        for (std::size_t o = 0; o < outs; ++o) y[o] = h[o];
    }
    template <std::size_t V>
    void write(std::size_t lane, std::size_t i, const lp::Pack<V> (&y)[outs]) const {
        std::array<lp::Pack<V>, outs> h;
        for (std::size_t o = 0; o < outs; ++o) h[o] = y[o];
        this->template put<V, M>(lane, i, in + i, h);
    }
};

// The single-series run: n bars of the window w (lookback values of history,
// then the n new ones) on the unit s with the C library's maths.
template <class U>
void run(const double* w, std::size_t lookback, std::size_t n, typename U::Lane& s,
         const std::array<double, U::factors>& f, const std::array<double*, U::outputs>& out) {
    if (n == 0) return;
    Kernel<U, 1, Library> k;
    k.fill(0, s, f, out);
    k.in[0] = w;
    k.lookback[0] = lookback;
    lp::run_chains<1, 1>(k, n);
}

// The areas of a call's outputs from element `from` on (null: not selected).
template <std::size_t N>
std::array<double*, N> areas(common::Outputs& o, std::size_t from) {
    std::array<double*, N> a{};
    for (std::size_t k = 0; k < N; ++k) a[k] = o[k].empty() ? nullptr : o[k].data() + from;
    return a;
}

// The lane spec of a description U (see runner.hpp), less its `seed` and
// `finish`: each unit warmed up by the single-series warm-up, its steady bars
// in lanes with the lane maths.
template <class U>
struct Driver {
    static constexpr std::size_t inputs = 1;
    using State = typename U::IndicatorState;
    using Lane = typename U::Lane;
    using Options = typename U::Options;
    using Params = typename Options::Params;

    // Every unit on its own window, the whole step in lanes.
    template <std::size_t W>
    static void run_lanes(const lanes::Batch<W, Lane, Params>& b) {
        Kernel<U, W, Lanes> k;
        for (std::size_t j = 0; j < W; ++j) {
            const std::span<const double> w = b.input(j, 0);
            ensure(w.size() >= b.steps, "cycle lanes: a window shorter than its step");
            Lane& s = b.lane(j);
            if constexpr (detail::OnHomodyne<U>) U::homodyne(s).oldest_first();
            std::array<double*, U::outputs> o;
            for (std::size_t q = 0; q < U::outputs; ++q) o[q] = b.output_or_null(j, q);
            k.fill(j, s, U::constants(b.param(j), s), o);
            k.in[j] = w.data();
            k.lookback[j] = w.size() - b.steps;
        }
        lp::run_chains<W>(k, b.steps);
    }

    // Units over one series: its series part once per bar on the first unit,
    // a chunk of bars at a time into rows, then every unit's own part in
    // lanes over the rows; the other units take the first one's series part.
    template <std::size_t W>
    static void run_shared(const lanes::Batch<W, Lane, Params>& b) {
        constexpr std::size_t chunk = 256;
        const std::span<const double> w = b.input(0, 0);
        ensure(w.size() >= b.steps, "cycle lanes: a window shorter than its step");
        for (std::size_t j = 1; j < W; ++j)
            ensure(b.input(j, 0).data() == w.data() && b.input(j, 0).size() == w.size(),
                   "cycle lanes: units of one series on other windows");
        const double* x = w.data() + (w.size() - b.steps);
        alignas(64) double rows[U::shared][chunk];
        SeriesKernel<U, typename U::SeriesMaths> sk;
        sk.unit = &b.lane(0);
        UnitKernel<U, W, Lanes> uk;
        for (std::size_t q = 0; q < U::shared; ++q) {
            sk.row[q] = rows[q];
            uk.row[q] = rows[q];
        }
        std::array<std::array<double*, U::outputs>, W> o;
        for (std::size_t j = 0; j < W; ++j)
            for (std::size_t q = 0; q < U::outputs; ++q) o[j][q] = b.output_or_null(j, q);
        for (std::size_t from = 0; from < b.steps; from += chunk) {
            const std::size_t n = b.steps - from < chunk ? b.steps - from : chunk;
            sk.in = x + from;
            lp::run_chains<1, 1>(sk, n);
            for (std::size_t j = 0; j < W; ++j) {
                std::array<double*, U::outputs> at;
                for (std::size_t q = 0; q < U::outputs; ++q) at[q] = o[j][q] ? o[j][q] + from : nullptr;
                uk.fill(j, b.lane(j), U::constants(b.param(j), b.lane(j)), at);
            }
            uk.in = x + from;
            lp::run_chains<W>(uk, n);
        }
        for (std::size_t j = 1; j < W; ++j) U::share(b.lane(0), b.lane(j));
    }

    template <std::size_t W, bool Shared>
    static void run(const lanes::Batch<W, Lane, Params>& b) {
        if constexpr (Shared && detail::Splits<U>)
            run_shared<W>(b);
        else
            run_lanes<W>(b);
    }
};

}  // namespace kelvox::kernels::cycle_lanes
