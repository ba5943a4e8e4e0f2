// Percentage price oscillator: the short EMA minus the long EMA of one
// series as a percentage of the long EMA, both seeded with the first value.
// n inputs give n - l values, the first at position l (l the truncated long
// period); the optional short_ema starts at position s, long_ema with ppo.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/ema_difference.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::ppo {

namespace ed = kernels::ema_difference;
namespace lp = kernels::lane_packs;

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 2;

// The floor of the divisor: a long EMA at or below it (or NaN) divides by it.
inline constexpr double epsilon = 2.220446049250313e-16;

struct State {
    double short_ema = 0.0;
    double long_ema = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_ema", &State::short_ema), json::field("long_ema", &State::long_ema));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

struct IndicatorState {
    std::array<ed::Pair, 2> multipliers{};  // (short, long), each (a, 1 - a)
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
    // No window; each multiplier pair must be one a period makes (a in
    // (0, 1], then 1 - a).
    json::state_check::Verdict validate() const {
        for (std::size_t i = 0; i < multipliers.size(); ++i)
            if (auto v = json::state_check::check_smoothing_pair(multipliers[i], "multipliers[" + std::to_string(i) + "]"))
                return v;
        return state.validate();
    }
};

struct Shape {
    static constexpr std::size_t ins = 1, values = 2, pairs = 2, tops = 1;
    using State = ppo::State;
    using IndicatorState = ppo::IndicatorState;
    using Params = ed::Params<pairs>;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema}; }

    template <class D>
    static void ema_step(D (&v)[values], const D (&m)[4], D x) {
        v[0] = ed::smooth(v[0], m[0], m[1], x);
        v[1] = ed::smooth(v[1], m[2], m[3], x);
    }
    // The chain hands out (short - long) * 100 and the long EMA; the value
    // is their quotient by maxNum(long, epsilon), taken off the chain.
    static constexpr std::size_t carried = 2;
    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[1], D (&c)[2]) {
        ema_step(v, m, x[0]);
        c[0] = (v[0] - v[1]) * ed::splat<D>(100.0);
        c[1] = v[1];
    }
    template <class D>
    static void along(const D (&c)[2], D (&top)[1]) {
        top[0] = c[0] / lp::max_or_second(c[1], ed::splat<D>(epsilon));
    }

    static std::optional<Params> parse(std::span<const double> o);
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > o[0]; }
    static std::uint64_t start(const Params& p) { return p.periods[1]; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) { return {p.periods[1], p.periods[0], p.periods[1]}; }
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out);
    static IndicatorState finish(const Params& p, const State& s) { return {p.multipliers, s}; }
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The truncated long period plus one, exact. Reads options[1].
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::ppo
