// Two-pole super smoother of one series: y = (c1 / 2)(x + previous x) +
// c2 y1 + c3 y2, with f = pi / period, c2 = 2 exp(-1.414 f) cos(1.414 f),
// c3 = -exp(-2.828 f) and c1 = exp(-2.828 f) + (1 - c2). The first `period`
// inputs warm it up from zeros; n inputs give n - period outputs, the first
// for position `period`. The roofing filter runs the same step on high-pass
// values. The runs, the state record and the lanes are the recursive
// filters' (kernels/iir.hpp).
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
#include "kernels/iir.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::supersmoother {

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
};

// The super smoother as a recursive filter: the term prev + x, the step on
// (y1, y2) with (c2, c3, c1 * 0.5).
struct Filter {
    using Multipliers = supersmoother::Multipliers;
    using State = supersmoother::State;
    using Options = kernels::iir::Options<Filter>;
    static constexpr std::size_t values = 2, term_constants = 0, step_constants = 3;

    static Multipliers multipliers(std::uint64_t period) { return multipliers_for(period); }
    static std::array<double*, 2> fields(State& s) { return {&s.y1, &s.y2}; }
    static std::array<double, 0> term_constants_of(const Multipliers&) { return {}; }
    static std::array<double, 3> step_constants_of(const Multipliers& m) { return {m[0], m[1], m[2] * 0.5}; }
    template <class D>
    static D term(D prev, D x, const std::array<D, 0>&) {
        return pair_sum(prev, x);
    }
    template <class D>
    static D step(D (&v)[2], D s, const std::array<D, 3>& c) {
        const D y = supersmoother::step(v[0], v[1], s, c[0], c[1], c[2]);
        v[1] = v[0];
        v[0] = y;
        return y;
    }
    static json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
        return supersmoother::check_multipliers(m, field);
    }
};

using Options = Filter::Options;
using IndicatorState = kernels::iir::IndicatorState<Filter>;

// Outputs [supersmoother] and the state. The selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::supersmoother
