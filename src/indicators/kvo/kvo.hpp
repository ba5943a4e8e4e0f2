// Klinger volume oscillator: a signed volume force per bar from high, low,
// close and volume, smoothed by a short and a long EMA; the output is the
// short minus the long. Bar 0 only seeds the force's state, bar 1 seeds
// both EMAs; n bars give n - l values from bar l (l the truncated long
// period), the optional short_ema from bar s, long_ema with kvo.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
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

inline constexpr std::size_t input_count = 4;
inline constexpr std::size_t option_count = 2;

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

struct IndicatorState {
    State state;
    std::array<ed::Pair, 2> multipliers{};  // (short, long), each (a, 1 - a)

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // One value per new bar; empty or unequal series leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});
    // No window; the multipliers must be pairs periods make, the long EMA's
    // alpha at most the short one's (periods that truncate alike share one).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        const auto& [s, l] = multipliers;
        if (auto v = json::state_check::check_smoothing_pair(s, "multipliers[0]")) return v;
        if (auto v = json::state_check::check_smoothing_pair(l, "multipliers[1]")) return v;
        if (l[0] <= s[0]) return std::nullopt;
        return json::state_check::value_out_of_range(
            l[0], "multipliers[1][0] at most multipliers[0][0] " + json::state_check::number_text(s[0]));
    }
};

// The volume force of one bar, advancing the direction, the cumulative
// measurement and the previous bar in v[2 .. 6] (State's field order). D is
// double or a lane pack: the direction test is compares and selects.
template <class D>
inline D force(D (&v)[7], D high, D low, D close, D volume) {
    D& cm = v[2];
    D& trend = v[3];
    const D one = ed::splat<D>(1.0), minus_one = ed::splat<D>(-1.0);
    const D hlc = (high + low) + close;
    const D dm = high - low;
    const auto up = (trend != one) & (hlc > v[4]);
    const auto down = (trend != minus_one) & (hlc < v[4]);
    const D range = v[5] - v[6];
    cm = (up | down) ? range : cm;
    trend = up ? one : (down ? minus_one : trend);
    cm = lp::max_or_second(dm, ed::splat<D>(epsilon)) + cm;
    const D vf = trend * ((volume * lp::abs(lp::fma(dm / cm, ed::splat<D>(2.0), minus_one))) * ed::splat<D>(100.0));
    v[4] = hlc;
    v[5] = high;
    v[6] = low;
    return vf;
}

struct Shape {
    static constexpr std::size_t ins = 4, values = 7, pairs = 2, tops = 1;
    using State = kvo::State;
    using IndicatorState = kvo::IndicatorState;
    using Params = ed::Params<pairs>;

    static std::array<double*, values> fields(State& s) {
        return {&s.short_ema, &s.long_ema, &s.cm, &s.trend, &s.prev_hlc, &s.prev_high, &s.prev_low};
    }

    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[4], D (&top)[1]) {
        const D vf = force(v, x[0], x[1], x[2], x[3]);
        v[0] = ed::smooth(v[0], m[0], m[1], vf);
        v[1] = ed::smooth(v[1], m[2], m[3], vf);
        top[0] = v[0] - v[1];
    }

    static std::optional<Params> parse(std::span<const double> o);
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > o[0]; }
    static std::uint64_t start(const Params& p) { return p.periods[1]; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) { return {p.periods[1], p.periods[0], p.periods[1]}; }
    static State init_state(const common::Inputs<4>& in, const Params& p, common::Outputs& out);
    static IndicatorState finish(const Params& p, const State& s) { return {s, p.multipliers}; }
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The truncated long period plus one, exact. Reads options[1].
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::kvo
