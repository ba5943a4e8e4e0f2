// Cyber cycle of one series: a 1-2-2-1 smoothing of the price, then a
// two-pole high-pass recursion on the smoothed series, cycle = m0 (s - 2 s1
// + s2) + m1 cycle1 - m2 cycle2 with m0 = (1 - alpha / 2)^2, m1 = 2 (1 -
// alpha), m2 = (1 - alpha)^2; the recursion's first previous values are the
// price's second differences of bars 4 and 5. n inputs give n - 6 outputs,
// the first for input 6; the optional trigger is the previous cycle value.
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
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::indicators::cybercycle {

// Bars before the first output.
inline constexpr std::size_t warm_up_length = 6;

// Options [alpha], strictly between 0 and 1 (NaN fails), tested before the
// data on every path; the shortest series is the warm-up and one value
// whatever alpha (min_data reads no option).
struct Options {
    static constexpr std::size_t count = 1;
    struct Params {
        double alpha = 0.0;
    };
    static constexpr bool range_first = true;
    static bool valid(std::span<const double> o) { return o[0] > 0.0 && o[0] < 1.0; }
    static Params parse(std::span<const double> o) { return {o[0]}; }
    static std::uint64_t min_len(const Params&) { return warm_up_length + 1; }
    static math::MinLen min_data(std::span<const double>) { return warm_up_length + 1; }
};

using Multipliers = std::array<double, 3>;  // (m0, m1, m2)
// (m0, m1, m2) of alpha; D is a double or a lane pack.
template <class D>
inline std::array<D, 3> multipliers_for(D alpha) {
    using kernels::lane_packs::splat;
    const D t = alpha * splat<D>(-0.5) + splat<D>(1.0);
    const D u = splat<D>(1.0) - alpha;
    return {t * t, u + u, u * u};
}

// A restored triple that some alpha in (0, 1) makes. alpha is not kept, and
// the triple does not give it back exactly (1 - alpha / 2 and 1 - alpha
// round apart), but every multiplier falls as alpha rises: the alphas whose
// m1 is the stored one form a run, and in it the first whose m0 is not
// above the stored one is the only alpha that can match; both are found by
// halving the doubles between 0 and 1.
json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field);

// The smoothed price from the four newest prices (p0 the newest).
template <class D>
inline D smooth(D p0, D p1, D p2, D p3) {
    using kernels::lane_packs::fma;
    using kernels::lane_packs::splat;
    return (fma(p1, splat<D>(2.0), p0) + fma(p2, splat<D>(2.0), p3)) * splat<D>(0.16666666666666666);
}
// The smoothed series' second difference: fma(s1, -2, s) + s2.
template <class D>
inline D curvature(D s, D s1, D s2) {
    return kernels::lane_packs::fma(s1, kernels::lane_packs::splat<D>(-2.0), s) + s2;
}
// One recursion step from the last two cycle values.
template <class D>
inline D step(D c1, D c2, D d, D m0, D m1, D m2) {
    using kernels::lane_packs::fma;
    return fma(m0, d, fma(m1, c1, -(m2 * c2)));
}

struct State {
    ring_buffer::fixed_single_buffer::FixedRingBuffer<double, 4> price_buf;
    ring_buffer::fixed_single_buffer::FixedRingBuffer<double, 3> smooth_buf;
    double cycle_prev = 0.0;
    double cycle_prev2 = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("price_buf", &State::price_buf),
                               json::field("smooth_buf", &State::smooth_buf),
                               json::field("cycle_prev", &State::cycle_prev),
                               json::field("cycle_prev2", &State::cycle_prev2));
    }
    // Ring positions outside their slots are refused.
    json::state_check::Verdict validate() const;

    // Takes price x into the rings; returns the smoothed series' second
    // difference at it. The rings advance one slot per price (their counts
    // as they are).
    double advance(double x) {
        const double p1 = price_buf.at_age(1), p2 = price_buf.at_age(2), p3 = price_buf.at_age(3);
        const double s1 = smooth_buf.at_age(1), s2 = smooth_buf.at_age(2);
        price_buf.vals[price_buf.index] = x;
        price_buf.index = (price_buf.index + 1) % 4;
        const double s = smooth(x, p1, p2, p3);
        smooth_buf.vals[smooth_buf.index] = s;
        smooth_buf.index = (smooth_buf.index + 1) % 3;
        return curvature(s, s1, s2);
    }

    // Bars 0 .. 5 (no output).
    static State seed_warmup(common::Slice prices);
    // Bars 0 .. 6, writing the outputs of bar 6 (trigger null: not selected).
    static State init_state(common::Slice prices, const Multipliers& m, double* cycle, double* trigger);
    // The state a run over the whole of `prices` ends with, from its last
    // cycle values: the rings as the steps leave them.
    static State after(common::Slice prices, double cycle_prev, double cycle_prev2);
};

// The steady step over prices[0 .. n): cycle[i] and, when not null, trigger[i].
void run_cycle(const double* prices, std::size_t n, State& state, const Multipliers& m, double* cycle,
               double* trigger);

struct IndicatorState {
    Multipliers multipliers{0.0, 0.0, 0.0};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return check_multipliers(multipliers, "multipliers");
    }

    // [cybercycle, trigger] per new value (trigger empty when not selected);
    // an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// Outputs [cybercycle, trigger] and the state; options [alpha], 0 < alpha < 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::cybercycle
