// Roofing filter of one series: the super smoother (period `ss_period`) run
// on the output of the high-pass filter (period `hp_period`). Both stages
// warm up from zeros over the first max(ss_period, hp_period) inputs; n
// inputs give n - max outputs and, when selected, the high-pass values of
// positions hp_period on (n - hp_period values, the same as the high-pass
// filter's own). The Hilbert transform runs the same step first.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/highpass/highpass.hpp"
#include "indicators/supersmoother/supersmoother.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::roofingfilter {

// ((c2, c3, c1) of ss_period, (alpha1, gain) of hp_period).
using Multipliers = std::pair<supersmoother::Multipliers, highpass::Multipliers>;

// A restored pair of the two stages' multipliers, each one its period makes
// by that stage's own rule.
inline json::state_check::Verdict check_multipliers(const Multipliers& m) {
    if (auto v = supersmoother::check_multipliers(m.first, "multipliers[0]")) return v;
    return highpass::check_multipliers(m.second, "multipliers[1]");
}
Multipliers multipliers_for(std::uint64_t ss_period, std::uint64_t hp_period);

// The larger of two period options, a NaN one passed over, truncated: the
// warm-up length.
std::uint64_t warm_up_length(double ss_option, double hp_option);

// One option set in working form: the truncated periods, the warm-up length
// and the stages' constants (one evaluation of their functions per set).
struct Params {
    std::uint64_t ss = 0, hp = 0;
    std::uint64_t warm = 0;  // max(ss, hp)
    Multipliers multipliers{};
};

// Two periods of at least 1 (NaN fails); the shortest series is the larger
// period plus one.
struct Options {
    static constexpr std::size_t count = 2;
    using Params = roofingfilter::Params;
    static bool valid(std::span<const double> o) { return o[0] >= 1.0 && o[1] >= 1.0; }
    static Params parse(std::span<const double> o) {
        const std::uint64_t ss = math::to_period(o[0]), hp = math::to_period(o[1]);
        return Params{ss, hp, std::max(ss, hp), multipliers_for(ss, hp)};
    }
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.warm, 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(warm_up_length(o[0], o[1])) + 1; }
};

// The stage constants one step reads, h = c1 * 0.5 formed once.
template <class D>
struct Factors {
    D alpha1, c2, c3, h;
};

// One step: the high-pass value hp from its last value and the input term t
// (highpass::change_term), then the smoother on it with `ss_prev`, the
// smoother's previous input (the previous high-pass value). Updates hp, y1
// and y2 and returns the roofing value. D is double or a lane pack.
template <class D>
inline D step(D& hp, D& y1, D& y2, D ss_prev, D t, const Factors<D>& f) {
    hp = highpass::step(hp, f.alpha1, t);
    const D y = supersmoother::step(y1, y2, supersmoother::pair_sum(ss_prev, hp), f.c2, f.c3, f.h);
    y2 = y1;
    y1 = y;
    return y;
}

struct State {
    supersmoother::State ss_state;  // its prev_real is the last high-pass value
    highpass::State hp_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ss_state", &State::ss_state), json::field("hp_state", &State::hp_state));
    }
    json::state_check::Verdict validate() const {
        if (auto v = ss_state.validate()) return v;
        return hp_state.validate();
    }

    // The warm-up over real[0 .. min(max(ss, hp), n)) from zeros; the
    // high-pass value of each bar i >= n - O lands at highpass_out[i - (n - O)],
    // O = highpass_out.size() (empty: nothing written).
    static State init_state(common::Slice real, std::uint64_t ss_count, std::uint64_t hp_count,
                            const Multipliers& m, std::span<double> highpass_out);

    // Steps over x[0 .. n), writing the roofing values to roofing[i] and,
    // when not null, the high-pass values to highpass[i].
    void advance(const double* x, std::size_t n, const Multipliers& m, double* roofing, double* highpass);
};

struct IndicatorState {
    Multipliers multipliers{};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // [roofing, highpass] with one value per new input (highpass empty when
    // not selected); an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // The steps read no window; each stage's multipliers must be ones its
    // period makes, by that stage's own rule.
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return check_multipliers(multipliers);
    }
};

template <class D>
inline Factors<D> factors(const Multipliers& m) {
    using kernels::lane_packs::splat;
    return {splat<D>(m.second[0]), splat<D>(m.first[0]), splat<D>(m.first[1]), splat<D>(m.first[2] * 0.5)};
}

// Outputs [roofing, highpass] and the state; highpass is optional output 0.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::roofingfilter
