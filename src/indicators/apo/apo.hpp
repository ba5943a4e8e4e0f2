// Absolute price oscillator: a short EMA minus a long EMA of one series,
// both seeded with the first value. n inputs give n - l + 1 values, the
// first at position l - 1 (l the truncated long period); the optional
// short_ema starts at position s, long_ema with apo.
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

namespace kelvox::indicators::apo {

namespace ed = kernels::ema_difference;

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 2;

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

    // One value per new input in every computed output; an empty slice is
    // NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // No window; the multipliers must be pairs periods make, the long EMA's
    // alpha at most the short one's (past 2^53 two periods can round to one
    // alpha).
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

// APO in the shape of the EMA-difference oscillators.
struct Shape {
    static constexpr std::size_t ins = 1, values = 2, pairs = 2, tops = 1;
    using State = apo::State;
    using IndicatorState = apo::IndicatorState;
    using Params = ed::Params<pairs>;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema}; }

    template <class D>
    static void ema_step(D (&v)[values], const D (&m)[4], D x) {
        v[0] = ed::smooth(v[0], m[0], m[1], x);
        v[1] = ed::smooth(v[1], m[2], m[3], x);
    }
    template <class D>
    static void step(D (&v)[values], const D (&m)[4], const D (&x)[1], D (&top)[1]) {
        ema_step(v, m, x[0]);
        top[0] = v[0] - v[1];
    }

    static std::optional<Params> parse(std::span<const double> o);
    // short >= 1, long > short, and the truncated periods apart (equal ones
    // would start apo before its first short-EMA slot); NaN fails.
    static bool valid(std::span<const double> o);
    static std::uint64_t start(const Params& p) { return p.periods[1] - 1; }
    static std::array<std::uint64_t, 3> firsts(const Params& p) {
        return {p.periods[1] - 1, p.periods[0], p.periods[1] - 1};
    }
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out);
    static IndicatorState finish(const Params& p, const State& s) { return {p.multipliers, s}; }
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// The truncated long period. Reads options[1]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::apo
