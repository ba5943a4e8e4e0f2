// Instantaneous trendline of one series: a two-pole filter of the price
// whose factor alpha = 2 / (dominant cycle + 1) follows the homodyne
// discriminator's period on the same series; the trigger extrapolates the
// trendline by its last change. The first 22 inputs warm the homodyne state
// up and the trendline starts from 1-2-1 averages; n inputs give n - 22
// outputs, the first for input 22.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "kernels/cycle_lanes.hpp"
#include "kernels/homodyne.hpp"
#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::instantaneoustrendline {

namespace hd = homodynediscriminator;

// No options; the homodyne warm-up and one value.
using Options = hd::Options;

// The trendline's factor from the dominant-cycle period sp.
template <class D>
inline D alpha_of(const D& sp) {
    return kernels::lane_packs::splat<D>(2.0) / (sp + kernels::lane_packs::splat<D>(1.0));
}

// Where a step's outputs go: trendline, trigger, dc_period, alpha (null: not
// selected).
using Areas = std::array<double*, 4>;

struct State {
    hd::State hd;
    double it_prev = 0.0;
    double it_prev2 = 0.0;
    double alpha = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("it_prev", &State::it_prev),
                               json::field("it_prev2", &State::it_prev2), json::field("alpha", &State::alpha));
    }
    // The homodyne's rings; alpha is the factor of the dominant-cycle period
    // the homodyne keeps, which the last step took it from.
    json::state_check::Verdict validate() const {
        if (auto v = hd.validate()) return v;
        return json::state_check::check_value(alpha, "alpha", alpha_of(hd.smooth_period));
    }

    // The state after inputs 0 .. 22, writing the outputs of input 22 to
    // element 0 of each area. Fewer than 23 values are an internal error.
    static State init_state(common::Slice real, const Areas& out);

};

// The step over values[0 .. n), output i of each selected area for value i.
void cycle(const double* values, std::size_t n, State& state, const Areas& out);

struct IndicatorState {
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("state", &IndicatorState::state)); }
    json::state_check::Verdict validate() const { return state.validate(); }

    // [trendline, trigger, dc_period, alpha] per new value (the optional ones
    // empty when not selected); an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// The instantaneous trendline in the cycle shape (kernels/cycle_lanes.hpp):
// the homodyne's running values as the series record; the unit's own values
// the last two trendline values and alpha.
struct Shape : kernels::cycle_lanes::OnHomodyne<State> {
    using Lane = State;
    using Options = instantaneoustrendline::Options;
    using IndicatorState = instantaneoustrendline::IndicatorState;
    static constexpr std::size_t values = 3, factors = 0, carried = 4, outputs = 4;
    static std::array<double*, 3> fields(State& s) { return {&s.it_prev, &s.it_prev2, &s.alpha}; }
    static std::array<double, 0> constants(const Options::Params&, const State&) { return {}; }

    // One bar on the value x: the homodyne step, then the two-pole filter of
    // the three newest prices. Hands out [trendline, trigger, dc_period, alpha].
    template <class D, class M>
    static void step(kernels::homodyne::Running<D>& h, std::array<D, 3>& v, const std::array<D, 0>&, D x,
                     std::array<D, 4>& y, M m) {
        namespace lp = kernels::lane_packs;
        const auto k = [](double c) { return lp::splat<D>(c); };
        D &it_prev = v[0], &it_prev2 = v[1];
        const D sp = kernels::homodyne::step(h, x, m).smooth_period;
        const D alpha = alpha_of(sp);
        const D a2 = alpha * alpha;
        const D b = k(1.0) - alpha;
        const D p0 = h.price.back(0), p1 = h.price.back(1), p2 = h.price.back(2);
        const D it =
            lp::fma(b + b, it_prev,
                    lp::fma(-(b * b), it_prev2,
                            lp::fma(alpha + a2 * k(-0.25), p0, lp::fma(a2 * k(0.5), p1, -((alpha + a2 * k(-0.75)) * p2)))));
        const D trigger = (it + it) - it_prev;
        it_prev2 = it_prev;
        it_prev = it;
        v[2] = alpha;
        y = {it, trigger, sp, alpha};
    }
};

// Outputs [trendline, trigger, dc_period, alpha] and the state. No options.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::instantaneoustrendline
