// Accumulation/distribution oscillator: the short minus the long exponential
// average of the AD line (kernels/ad_line.hpp). Options short_period and
// long_period, truncated to s < L; n bars give n - L + 1 values, the first
// at bar L - 1. Optional outputs: the short average (n - s values, from bar
// s), the long average (with adosc) and the AD line (n values).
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
#include "kernels/smoothing_run.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::adosc {

// short_period at least 1 and long_period above it (NaN fails both), and
// their truncations apart as well: equal truncations (2.2 and 2.7) would
// start the short average's output a value early, so they are refused too.
// The shortest series is the long period; min_data reads it alone.
struct Options {
    static constexpr std::size_t count = 2;
    struct Params {
        std::uint64_t short_period = 0;
        std::uint64_t long_period = 0;
    };
    static bool valid(std::span<const double> o) {
        if (!(o[0] >= 1.0) || !(o[1] > o[0])) return false;
        return math::to_period(o[0]) < math::to_period(o[1]);
    }
    static Params parse(std::span<const double> o) { return {math::to_period(o[0]), math::to_period(o[1])}; }
    static std::uint64_t min_len(const Params& p) { return p.long_period; }
    static math::MinLen min_data(std::span<const double> o) { return math::to_period(o[1]); }
};

// [[a_s, 1 - a_s], [a_l, 1 - a_l]], a = 2 / (period + 1) from the truncated
// periods.
using Multipliers = std::array<std::array<double, 2>, 2>;

inline Multipliers multipliers_for(std::uint64_t short_period, std::uint64_t long_period) {
    return {kernels::smoothing::ema_multipliers(short_period), kernels::smoothing::ema_multipliers(long_period)};
}
inline Multipliers multipliers_for(const Options::Params& p) { return multipliers_for(p.short_period, p.long_period); }

// The running values: the AD line and its two averages.
struct State {
    double ad = 0.0;
    double short_ema = 0.0;
    double long_ema = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ad", &State::ad), json::field("short_ema", &State::short_ema),
                               json::field("long_ema", &State::long_ema));
    }

    // The warm-up over bars 0 .. L - 2 of series of W bars: bar 0 starts the
    // line (its AD step from 0) and both averages at that value; later bars
    // take the full step. A non-empty `short_out` of k values receives the
    // short average of every warm-up bar i >= W - k at i - (W - k), and
    // `ad_out` the line the same way. L = 1 is no warm-up (all zero).
    // Callers pass L >= 1, series of at least L - 1 bars and slices no
    // longer than the series (an internal error otherwise).
    static State init_state(common::Slice high, common::Slice low, common::Slice close, common::Slice volume,
                            std::uint64_t short_period, std::uint64_t long_period, std::span<double> short_out,
                            std::span<double> ad_out);

    // Any three numbers continue.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// One bar's averages after the line moved to `ad`; D is double or a lane
// pack (the lanes' line moves by their own step first).
template <class D>
inline void smooth(D& short_ema, D& long_ema, D ad, D a_s, D b_s, D a_l, D b_l) {
    short_ema = kernels::smoothing::ema_step(short_ema, a_s, b_s, ad);
    long_ema = kernels::smoothing::ema_step(long_ema, a_l, b_l, ad);
}

// The steady state over m bars: adosc (m values) and each of short_out,
// long_out and ad_out that is not null (m values each).
void cycle_adosc(const double* high, const double* low, const double* close, const double* volume, std::size_t m,
                 const Multipliers& mult, State& st, double* adosc, double* short_out, double* long_out,
                 double* ad_out);

struct IndicatorState {
    Multipliers multipliers{};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // [adosc, short_ema, long_ema, ad], one value each per new bar, the
    // optional ones empty unless selected. No new bars is NotEnoughData,
    // another length InvalidInputs; both leave the state as it was. The
    // stored multipliers are used as they are.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});

    // No window; the multipliers must be pairs periods make, the long
    // average's alpha below the short one's (the truncated periods differ,
    // and two periods apart give one alpha only beyond 2^51, which no series
    // holds).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        const auto& [s, l] = multipliers;
        if (auto v = json::state_check::check_smoothing_pair(s, "multipliers[0]")) return v;
        if (auto v = json::state_check::check_smoothing_pair(l, "multipliers[1]")) return v;
        if (l[0] < s[0]) return std::nullopt;
        return json::state_check::value_out_of_range(
            l[0], "multipliers[1][0] below multipliers[0][0] " + json::state_check::number_text(s[0]));
    }
};

// [adosc (n - L + 1), short_ema (n - s), long_ema (n - L + 1), ad (n)], the
// optional ones empty unless selected. Options failing their test are
// InvalidOptions (tested first), fewer than L bars NotEnoughData, another
// length of low, close or volume InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::adosc
