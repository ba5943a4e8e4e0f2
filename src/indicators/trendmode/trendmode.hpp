// Trend mode of one series: the homodyne discriminator and the cyber cycle
// run side by side on the prices; a peak of the cycle's magnitude decays by
// 0.991 a bar, and a bar is in trend mode (1.0) when the cycle's magnitude
// is below a fifth of that peak. alpha in (0, 1) fixes the cyber cycle's
// smoothing; alpha 0 takes it each bar from the dominant cycle,
// 2 / (max(period, 3) + 1). The first output is for input 55; n inputs give
// n - 55 outputs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/internal_error.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/cybercycle/cybercycle.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/cycle_lanes.hpp"
#include "kernels/homodyne.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::trendmode {

namespace hd = homodynediscriminator;
namespace cc = cybercycle;

// Bars before the first output.
inline constexpr std::size_t warm_up_length = 55;

inline cc::Multipliers stored_multipliers(double alpha) {
    return alpha > 0.0 ? cc::multipliers_for(alpha) : cc::Multipliers{0.0, 0.0, 0.0};
}

// Options [alpha], 0 <= alpha < 1 (NaN fails), tested before the data on
// every path; the shortest series is the warm-up and one value whatever
// alpha (min_data reads no option). The working form keeps the multipliers
// of a fixed alpha, which every bar reads. The cyber-cycle Fisher transform
// shares these facts.
struct Options {
    static constexpr std::size_t count = 1;
    struct Params {
        double alpha = 0.0;
        cc::Multipliers multipliers{};
    };
    static constexpr bool range_first = true;
    static bool valid(std::span<const double> o) { return o[0] >= 0.0 && o[0] < 1.0; }
    static Params parse(std::span<const double> o) { return {o[0], stored_multipliers(o[0])}; }
    static std::uint64_t min_len(const Params&) { return warm_up_length + 1; }
    static math::MinLen min_data(std::span<const double>) { return warm_up_length + 1; }
};

// Where a bar's outputs go: trendmode, cycle, peak (null: not selected).
using Areas = std::array<double*, 3>;

struct State {
    hd::State hd;
    cc::State cc;
    double pk = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("cc", &State::cc),
                               json::field("pk", &State::pk));
    }
    json::state_check::Verdict validate() const {
        if (auto v = hd.validate()) return v;
        return cc.validate();
    }
};

// The trend mode's bar in the cycle shape (kernels/cycle_lanes.hpp), for a
// unit state L whose `hd`, `cc` and `pk` it runs (the trend mode's own, the
// cyber-cycle Fisher transform's). The series record is the homodyne's
// running values and the cyber cycle's price and smoothed-price rings,
// whose bar gives the period and the smoothed series' second difference;
// the unit's own part is the cycle recursion with alpha's multipliers (or
// in adaptive mode, alpha 0, those of 2 / (maxNum(period, 3) + 1)) and the
// decaying peak. Over one series every alpha follows one homodyne and one
// smoothed series, which run once per bar with the C library's maths.
template <class Self, class L>
struct BarShape {
    static constexpr std::size_t shared = 2, factors = 4;
    using SeriesMaths = kernels::cycle_lanes::Library;
    template <class D>
    struct Series {
        kernels::homodyne::Running<D> hd;
        kernels::homodyne::AgeRing<D, 4> price;
        kernels::homodyne::AgeRing<D, 3> smooth;
    };
    static hd::State& homodyne(L& s) { return s.hd; }
    // alpha and the multipliers of a fixed alpha.
    static std::array<double, 4> constants(double alpha, const cc::Multipliers& m) { return {alpha, m[0], m[1], m[2]}; }

    template <std::size_t V>
    static Series<kernels::lane_packs::Pack<V>> gather(L* const* s) {
        Series<kernels::lane_packs::Pack<V>> r;
        r.hd = kernels::homodyne::gather<V>([&](std::size_t k) -> const hd::State& { return s[k]->hd; });
        const auto plain = [](double x) { return x; };
        kernels::homodyne::gather_ring<V>(
            r.price, [&](std::size_t k) -> const auto& { return s[k]->cc.price_buf; }, plain);
        kernels::homodyne::gather_ring<V>(
            r.smooth, [&](std::size_t k) -> const auto& { return s[k]->cc.smooth_buf; }, plain);
        return r;
    }
    template <std::size_t V>
    static void scatter(const Series<kernels::lane_packs::Pack<V>>& r, L* const* s) {
        kernels::homodyne::scatter<V>(r.hd, [&](std::size_t k) -> hd::State& { return s[k]->hd; });
        const auto set = [](double& slot, double x) { slot = x; };
        for (std::size_t k = 0; k < V; ++k) {
            cc::State& c = s[k]->cc;
            const std::uint64_t p = kernels::homodyne::advanced<V, 4>(c.price_buf, r.price.pos),
                                q = kernels::homodyne::advanced<V, 3>(c.smooth_buf, r.smooth.pos);
            kernels::homodyne::scatter_ring<V>(r.price, k, p, c.price_buf, set);
            kernels::homodyne::scatter_ring<V>(r.smooth, k, q, c.smooth_buf, set);
            c.price_buf.index = p;
            c.smooth_buf.index = q;
        }
    }
    static void share(const L& from, L& to) {
        to.hd = from.hd;
        to.cc.price_buf = from.cc.price_buf;
        to.cc.smooth_buf = from.cc.smooth_buf;
    }

    // The series part of a bar on the price x: [period, second difference].
    template <class D, class M>
    static void series_step(Series<D>& r, D x, std::array<D, 2>& s, M m) {
        s[0] = kernels::homodyne::step(r.hd, x, m).smooth_period;
        const D p1 = r.price.back(0), p2 = r.price.back(1), p3 = r.price.back(2);
        const D s1 = r.smooth.back(0), s2 = r.smooth.back(1);
        r.price.push(x);
        const D sm = cc::smooth(x, p1, p2, p3);
        r.smooth.push(sm);
        s[1] = cc::curvature(sm, s1, s2);
    }
    // The unit's part of a bar from the series values s: v holds the last
    // two cycle values and the peak, f alpha and its multipliers. Hands out
    // [trendmode, cycle, peak].
    template <class D>
    static void trend(std::array<D, 3>& v, const std::array<D, 4>& f, const std::array<D, 2>& s, std::array<D, 3>& y) {
        namespace lp = kernels::lane_packs;
        const auto k = [](double c) { return lp::splat<D>(c); };
        D &c1 = v[0], &c2 = v[1], &pk = v[2];
        const auto fit = cc::multipliers_for(k(2.0) / (lp::max_num(s[0], k(3.0)) + k(1.0)));
        const auto adaptive = f[0] == k(0.0);
        const D cycle = cc::step(c1, c2, s[1], lp::select(adaptive, fit[0], f[1]), lp::select(adaptive, fit[1], f[2]),
                                 lp::select(adaptive, fit[2], f[3]));
        c2 = c1;
        c1 = cycle;
        pk = lp::max_num(pk * k(0.991), lp::abs(cycle));
        y = {lp::select((lp::abs(cycle) < pk * k(0.2)) & (pk > k(0.0)), k(1.0), k(0.0)), cycle, pk};
    }
    template <class D, class M, class Values, class Out>
    static void step(Series<D>& r, Values& v, const std::array<D, 4>& f, D x, Out& y, M m) {
        std::array<D, 2> s;
        series_step(r, x, s, m);
        Self::unit_step(v, f, s, y, m);
    }

    // The bars over prices[0 .. n) on one series, output i of each area
    // (null: not selected) for price i.
    template <class Areas>
    static void run(const double* prices, std::size_t n, L& s, double alpha, const cc::Multipliers& m,
                    const Areas& out) {
        if (n == 0) return;
        ensure(!s.validate(), "trend bar: ring positions outside their slots");
        kernels::cycle_lanes::run<Self>(prices, 0, n, s, constants(alpha, m), out);
    }

    // Bars 0 .. 55, writing the outputs of bar 55 to element 0 of each area.
    // The homodyne fills its windows over bars 0 .. 21 independently of the
    // cyber cycle; its period is 0 before bar 21 and 0.396 there, so an
    // adaptive bar up to 21 smooths with alpha 0.5.
    template <class Areas>
    static L init(common::Slice prices, const Areas& out, double alpha) {
        ensure(prices.size() > warm_up_length && out[0] != nullptr,
               "trend bar: index out of range: the warm-up needs 56 prices");
        const cc::Multipliers fixed = stored_multipliers(alpha);
        const std::array<double, 4> f = constants(alpha, fixed);
        L s;
        s.hd = hd::State::init_state(prices);
        s.cc = cc::State::seed_warmup(prices);
        const std::array<double*, Self::values> p = Self::fields(s);
        for (std::size_t i = cc::warm_up_length; i < hd::warm_up_length; ++i) {
            std::array<double, Self::values> v;
            for (std::size_t n = 0; n < Self::values; ++n) v[n] = *p[n];
            const double sp = i + 1 == hd::warm_up_length ? s.hd.smooth_period : 0.0;
            std::array<double, Self::carried> y;
            Self::unit_step(v, f, {sp, s.cc.advance(prices[i])}, y, kernels::cycle_lanes::Library{});
            for (std::size_t n = 0; n < Self::values; ++n) *p[n] = v[n];
        }
        // Bars 22 .. 54 without output, then bar 55.
        run(prices.data() + hd::warm_up_length, warm_up_length - hd::warm_up_length, s, alpha, fixed, Areas{});
        run(prices.data() + warm_up_length, 1, s, alpha, fixed, out);
        return s;
    }
};

struct IndicatorState;

// The trend mode: the bar and its outputs.
struct Shape : BarShape<Shape, State> {
    using Lane = State;
    using Options = trendmode::Options;
    using IndicatorState = trendmode::IndicatorState;
    static constexpr std::size_t values = 3, carried = 3, outputs = 3;
    static std::array<double*, 3> fields(State& s) { return {&s.cc.cycle_prev, &s.cc.cycle_prev2, &s.pk}; }
    using BarShape::constants;
    static std::array<double, 4> constants(const Options::Params& p, const State&) {
        return BarShape::constants(p.alpha, p.multipliers);
    }
    template <class D, class M>
    static void unit_step(std::array<D, 3>& v, const std::array<D, 4>& f, const std::array<D, 2>& s,
                          std::array<D, 3>& y, M) {
        trend(v, f, s, y);
    }
};

struct IndicatorState {
    double alpha = 0.0;
    cc::Multipliers multipliers{0.0, 0.0, 0.0};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("alpha", &IndicatorState::alpha),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }
    // alpha as the option takes it, [0, 1), and the multipliers it makes.
    json::state_check::Verdict validate() const;

    // [trendmode, cycle, peak] per new value; an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// Outputs [trendmode, cycle, peak] and the state; options [alpha], 0 <= alpha < 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::trendmode
