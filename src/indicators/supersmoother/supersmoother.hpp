// Two-pole super smoother of one series: y = (c1 / 2)(x + previous x) +
// c2 y1 + c3 y2, with f = pi / period, c2 = 2 exp(-1.414 f) cos(1.414 f),
// c3 = -exp(-2.828 f) and c1 = exp(-2.828 f) + (1 - c2). The first `period`
// inputs warm it up from zeros; n inputs give n - period outputs, the first
// for position `period`. The roofing filter runs the same step on high-pass
// values.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::supersmoother {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// (c2, c3, c1) of a truncated period: two exponentials and one cosine.
using Multipliers = std::array<double, 3>;
Multipliers multipliers_for(std::uint64_t period);

// Restored multipliers must be those of some period, bit for bit. The period
// is not kept; c3 falls as the period grows, so the period is found from it
// by bisection over multipliers_for, and the periods that share that c3 (at
// most `search_span`) are tried in turn. `field` names the triple in the
// message ("multipliers[1]").
inline constexpr std::uint64_t search_span = 4096;
json::state_check::Verdict check_multipliers(const Multipliers& found, std::string_view field);

// The input term of a step: the previous input plus the new one.
template <class D>
inline D pair_sum(D prev, D x) {
    return prev + x;
}

// One step from the last two values y1, y2 with s = pair_sum(prev, x) and
// h = c1 * 0.5: fma(h, s, fma(c2, y1, c3 * y2)). D is double or a lane pack.
template <class D>
inline D step(D y1, D y2, D s, D c2, D c3, D h) {
    const D inner = kernels::lane_packs::fma(c2, y1, c3 * y2);
    return kernels::lane_packs::fma(h, s, inner);
}

// The running values.
struct State {
    double y1 = 0.0;         // the last filter value
    double y2 = 0.0;         // the one before it
    double prev_real = 0.0;  // the last input

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("y1", &State::y1), json::field("y2", &State::y2),
                               json::field("prev_real", &State::prev_real));
    }
    json::state_check::Verdict validate() const { return std::nullopt; }

    // Steps over x[0 .. n) without output.
    void skip(const double* x, std::size_t n, const Multipliers& m);
    // Steps over x[0 .. n), writing each value to out[i].
    void advance(const double* x, double* out, std::size_t n, const Multipliers& m);
};

struct IndicatorState {
    Multipliers multipliers{0.0, 0.0, 0.0};  // (c2, c3, c1)
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // One value per new input; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // The step reads no window; the multipliers must be a period's.
    json::state_check::Verdict validate() const {
        if (auto v = check_multipliers(multipliers, "multipliers")) return v;
        return state.validate();
    }
};

// The state after the warm-up over x[0 .. min(period, n)) from zeros.
State warm_up(common::Slice x, std::uint64_t period, const Multipliers& m);

// Outputs [supersmoother] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// Truncated period plus one, exact. Reads options[0]; no range check.
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::supersmoother
