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

namespace kelvox::indicators::macd {

namespace ed = kernels::ema_difference;

// trunc(long + signal) - 1 from the untruncated options, not below 0 (a sum
// below 1 or NaN comes only with options the range test refuses).
std::uint64_t required_length(double long_period, double signal_period);

// The truncated periods and the shortest series, which the untruncated
// options give.
struct Params : ed::Params {
    std::uint64_t min_len = 0;
};

// short >= 1, long > short, signal >= 1 (NaN fails); the shortest series is
// required_length.
struct Options {
    static constexpr std::size_t count = 3;
    using Params = macd::Params;
    static bool valid(std::span<const double> o) { return o[2] >= 1.0 && o[0] >= 1.0 && o[1] > o[0]; }
    static Params parse(std::span<const double> o) { return Params{ed::periods_of<3>(o), required_length(o[1], o[2])}; }
    static std::uint64_t min_len(const Params& p) { return p.min_len; }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(required_length(o[1], o[2])); }
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr
                        : "Invalid periods: short_period >= 1, long_period > short_period, signal_period >= 1";
    }
};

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

// A restored long EMA's alpha is at most the short one's (periods that
// truncate alike share one).
struct Shape {
    static constexpr std::size_t ins = 1, values = 3, pairs = 3, tops = 3;
    static constexpr bool state_first = false, ordered = true;
    using State = macd::State;
    using Options = macd::Options;

    static std::array<double*, values> fields(State& s) { return {&s.short_ema, &s.long_ema, &s.signal}; }

    // The two EMAs of x; returns the MACD value.
    template <class D>
    static D line_step(D (&v)[values], const D (&m)[6], D x) {
        ed::two_emas(v, m, x);
        return v[0] - v[1];
    }
    template <class D>
    static void step(D (&v)[values], const D (&m)[6], const D (&x)[1], D (&top)[3]) {
        const D line = line_step(v, m, x[0]);
        v[2] = ed::ema_step(v[2], m[4], m[5], line);
        top[0] = line;
        top[1] = v[2];
        top[2] = line - v[2];
    }

    static std::uint64_t start(const Params& p) { return p.periods[1] + p.periods[2] - 2; }
    static std::array<std::uint64_t, 5> firsts(const Params& p) {
        const std::uint64_t s = p.periods[0], l = p.periods[1], g = p.periods[2];
        return {l - 1, l + g - 2, l + g - 2, s, l};
    }
    static State init_state(const common::Inputs<1>& in, const Params& p, common::Outputs& out);
};

using IndicatorState = ed::IndicatorState<Shape>;

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::macd
