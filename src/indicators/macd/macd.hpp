// Moving average convergence divergence: the MACD line (short EMA minus
// long EMA of one series, both seeded with the first value), its signal
// line (an EMA of the MACD line seeded with the line's first value) and
// the histogram (line minus signal). Over n inputs the line has n - l + 1
// values from position l - 1, signal and histogram n - l - g + 2 from
// position l + g - 2; the optional short_ema starts at position s,
// long_ema at l.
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

namespace kelvox::indicators::macd {

namespace ed = kernels::ema_difference;

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 3;

struct State {
    double short_ema = 0.0;
    double long_ema = 0.0;
    double signal = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_ema", &State::short_ema), json::field("long_ema", &State::long_ema),
                               json::field("signal", &State::signal));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }
};

struct IndicatorState {
    std::array<ed::Pair, 3> multipliers{};  // (short, long, signal), each (a, 1 - a)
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
    static constexpr std::size_t ins = 1, values = 3, pairs = 3, tops = 3;
    using State = macd::State;
    using IndicatorState = macd::IndicatorState;
    using Params = ed::Params<pairs>;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema, &s.signal}; }

    // The two EMAs of x; returns the MACD value.
    template <class D>
    static D line_step(D (&v)[values], const D (&m)[6], D x) {
        v[0] = ed::smooth(v[0], m[0], m[1], x);
        v[1] = ed::smooth(v[1], m[2], m[3], x);
        return v[0] - v[1];
    }
    template <class D>
    static void step(D (&v)[values], const D (&m)[6], const D (&x)[1], D (&top)[3]) {
        const D line = line_step(v, m, x[0]);
        v[2] = ed::smooth(v[2], m[4], m[5], line);
        top[0] = line;
        top[1] = v[2];
        top[2] = line - v[2];
    }

    static std::optional<Params> parse(std::span<const double> o);
    // short >= 1, long > short, signal >= 1; NaN fails.
    static bool valid(std::span<const double> o) { return o[2] >= 1.0 && o[0] >= 1.0 && o[1] > o[0]; }
    static std::uint64_t start(const Params& p) { return p.periods[1] + p.periods[2] - 2; }
    static std::array<std::uint64_t, 5> firsts(const Params& p) {
        const std::uint64_t s = p.periods[0], l = p.periods[1], g = p.periods[2];
        return {l - 1, l + g - 2, l + g - 2, s, l};
    }
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out);
    static IndicatorState finish(const Params& p, const State& s) { return {p.multipliers, s}; }
};

// trunc(long + signal) - 1 from the untruncated options, not below 0 (a sum
// below 1 or NaN comes only with options the range test refuses).
std::uint64_t required_length(double long_period, double signal_period);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// required_length, exact. Reads options[1] and [2].
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::macd
