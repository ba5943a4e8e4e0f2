// Volume oscillator: the difference of a short and a long simple moving
// average of one series as a percentage of the long one (0.0 where the long
// average is zero). Both windows are running sums times their reciprocal
// periods. Outputs [vosc, short_sma, long_sma]; vosc and long_sma have
// n - p values from input p on, short_sma n - s values from input s on.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::vosc {

// A short period of at least 1 and a long one above it, tested on the
// options as given (NaN fails); the shortest series is the long period plus
// one.
struct Options {
    static constexpr std::size_t count = 2;
    struct Params {
        std::uint64_t short_period = 0;
        std::uint64_t long_period = 0;
    };
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] > o[0]; }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), math::to_period(o[1])}; }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.long_period, 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(math::to_period(o[1])) + 1; }
};


struct State {
    double short_sum = 0.0;  // the last s inputs
    double long_sum = 0.0;   // the last p inputs

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("short_sum", &State::short_sum), json::field("long_sum", &State::long_sum));
    }

    // The warm-up over the first min(p, n) inputs; with `short_sma` it writes
    // the short means of inputs s .. p - 1 into its first p - s slots.
    static State init_state(std::uint64_t s, std::uint64_t p, std::span<const double> x, double* short_sma);
};

// The oscillator from the two means: 0.0 where the long mean is zero (of
// either sign), else ((short - long) * 100) / long. D is double or a pack.
template <class D>
inline D oscillator(D short_avg, D long_avg) {
    const D value = ((short_avg - long_avg) * 100.0) / long_avg;
    return long_avg == D{} ? D{} : value;
}

// 1 / period, the factor of a window's mean; every path takes it from here.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

struct IndicatorState {
    ring_buffer::SlidingWindow volume;      // the last p inputs, oldest first
    State state;
    std::array<double, 2> multipliers{};     // 1 / s, 1 / p
    std::array<std::uint64_t, 2> periods{};  // s, p

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("volume", &IndicatorState::volume),
                               json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("periods", &IndicatorState::periods));
    }

    // A copy of the last p values of `x` (internal error if shorter).
    static IndicatorState create(std::span<const double> x, std::uint64_t s, std::uint64_t p, const State& state,
                                 double short_multiplier, double long_multiplier);

    // [vosc, short_sma, long_sma], one value per new input in each selected
    // output. An empty slice is NotEnoughData, a state that breaks its
    // invariants InvalidIndicatorState; both leave it unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with 1 <= s <= p, `volume` of p values
    // and the multipliers of the two periods.
    json::state_check::Verdict validate() const;
};

// The steady state over x[p .. p + count): `x` holds p history values first.
// short_sma and long_sma may be null. Returns the sums after the last step.
State cycle(const double* x, std::size_t count, std::uint64_t s, std::uint64_t p, State st, double short_multiplier,
            double long_multiplier, double* vosc_out, double* short_sma, double* long_sma);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::vosc
