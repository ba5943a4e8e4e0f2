// Klinger volume oscillator: a signed volume force per bar from high, low,
// close and volume, smoothed by a short and a long EMA; the output is the
// short minus the long. Bar 0 only seeds the force's state, bar 1 seeds
// both EMAs; n bars give n - l values from bar l (l the truncated long
// period), the optional short_ema from bar s, long_ema with kvo.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/ema_difference.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::kvo {

namespace ed = kernels::ema_difference;
namespace lp = kernels::lane_packs;

// short >= 1 and long > short (NaN fails); the shortest series is the
// truncated long period plus one.
struct Options : ed::ShortLong<1> {};

// The floor of a bar's range in the cumulative measurement.
inline constexpr double epsilon = 2.220446049250313e-16;

struct State {
    double short_ema = 0.0;
    double long_ema = 0.0;
    double cm = 0.0;       // cumulative measurement since the last change of direction
    double trend = -2.0;   // 1 rising, -1 falling, -2 no direction seen yet
    double prev_hlc = 0.0; // (high + low) + close of the last bar
    double prev_high = 0.0;
    double prev_low = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_ema", &State::short_ema), json::field("long_ema", &State::long_ema),
                               json::field("cm", &State::cm), json::field("trend", &State::trend),
                               json::field("prev_hlc", &State::prev_hlc), json::field("prev_high", &State::prev_high),
                               json::field("prev_low", &State::prev_low));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The volume force of one bar, advancing the direction, the cumulative
// measurement and the previous bar in v[2 .. 6] (State's field order). D is
// double or a lane pack: the direction test is compares and selects.
template <class D>
inline D force(D (&v)[7], D high, D low, D close, D volume) {
    D& cm = v[2];
    D& trend = v[3];
    const D one = lp::splat<D>(1.0), minus_one = lp::splat<D>(-1.0);
    const D hlc = (high + low) + close;
    const D dm = high - low;
    const auto up = (trend != one) & (hlc > v[4]);
    const auto down = (trend != minus_one) & (hlc < v[4]);
    const D range = v[5] - v[6];
    cm = (up | down) ? range : cm;
    trend = up ? one : (down ? minus_one : trend);
    cm = lp::max_or_second(dm, lp::splat<D>(epsilon)) + cm;
    const D vf = trend * ((volume * lp::abs(lp::fma(dm / cm, lp::splat<D>(2.0), minus_one))) * lp::splat<D>(100.0));
    v[4] = hlc;
    v[5] = high;
    v[6] = low;
    return vf;
}

// The saved state keeps the running values first; the long EMA's alpha is
// at most the short one's (periods that truncate alike share one).
struct Shape {
    static constexpr std::size_t ins = 4, values = 7, pairs = 2, tops = 1;
    static constexpr bool state_first = true, ordered = true;
    using State = kvo::State;
    using Options = kvo::Options;
    using Params = Options::Params;

    static std::array<double*, values> fields(State& s) {
        return {&s.short_ema, &s.long_ema, &s.cm, &s.trend, &s.prev_hlc, &s.prev_high, &s.prev_low};
    }

    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[4], D (&top)[1]) {
        const D vf = force(v, x[0], x[1], x[2], x[3]);
        ed::two_emas(v, m, vf);
        top[0] = v[0] - v[1];
    }

    static std::uint64_t start(const Params& p) { return p.periods[1]; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) { return {p.periods[1], p.periods[0], p.periods[1]}; }
    static State init_state(const common::Inputs<4>& in, const Params& p, common::Outputs& out);
};

// One value per new bar; empty or unequal series leave the state unchanged.
using IndicatorState = ed::IndicatorState<Shape>;

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::kvo
