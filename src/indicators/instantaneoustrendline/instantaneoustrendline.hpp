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

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::instantaneoustrendline {

namespace hd = homodynediscriminator;

inline constexpr std::size_t input_count = 1;

// No options; the homodyne warm-up and one value.
using Options = hd::Options;

// The trendline's own running values, for one series or for lanes.
template <class D>
struct Running {
    D it_prev{}, it_prev2{}, alpha{};
};

// One bar's outputs.
template <class D>
struct Bar {
    D trendline, trigger, dc_period, alpha;
};

// The trendline's factor from the dominant-cycle period sp.
template <class D>
inline D alpha_of(const D& sp) {
    return D(2.0) / (sp + D(1.0));
}

// One full step on the value v: the homodyne step, then the trendline.
template <class D, class Atan>
inline Bar<D> step(hd::Running<D>& h, Running<D>& s, const D& v, Atan&& atan) {
    using math::fma;
    const D sp = hd::step(h, v, atan).smooth_period;
    const D alpha = alpha_of(sp);
    const D a2 = alpha * alpha;
    const D b = D(1.0) - alpha;
    const D p0 = h.price.back(0), p1 = h.price.back(1), p2 = h.price.back(2);
    const D it = fma(b + b, s.it_prev,
                     fma(-(b * b), s.it_prev2,
                         fma(alpha + a2 * D(-0.25), p0, fma(a2 * D(0.5), p1, -((alpha + a2 * D(-0.75)) * p2)))));
    const D trigger = (it + it) - s.it_prev;
    s.it_prev2 = s.it_prev;
    s.it_prev = it;
    s.alpha = alpha;
    return {it, trigger, sp, alpha};
}

// Where a step's outputs go (null: not selected).
struct Areas {
    double* trendline;
    double* trigger;
    double* dc_period;
    double* alpha;
};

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

    Running<double> running() const { return {it_prev, it_prev2, alpha}; }
    void set_running(const Running<double>& r) {
        it_prev = r.it_prev;
        it_prev2 = r.it_prev2;
        alpha = r.alpha;
    }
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

// The areas of a call's outputs from element `from` on.
Areas areas_of(common::Outputs& outputs, std::size_t from);

// Outputs [trendline, trigger, dc_period, alpha] and the state. No options.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::instantaneoustrendline
