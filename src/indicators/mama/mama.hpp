// MESA adaptive moving average of one series (MAMA) and its following
// average (FAMA). The homodyne discriminator on the same series gives each
// bar's in-phase and quadrature components; their phase's decrease since the
// last bar sets alpha = fast_limit / decrease, kept within [slow_limit,
// fast_limit]; MAMA smooths the price with alpha, FAMA smooths MAMA with
// alpha / 2. The first 22 inputs warm the homodyne state up and both
// averages start at input 22; n inputs give n - 22 outputs.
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
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::mama {

namespace hd = homodynediscriminator;

// Options [fast_limit, slow_limit], 0 < slow < fast <= 1 (NaN fails); the
// shortest series is the homodyne warm-up and one value, whatever the limits
// (min_data reads no option).
struct Options {
    static constexpr std::size_t count = 2;
    struct Params {
        double fast = 0.0, slow = 0.0;
    };
    static bool valid(std::span<const double> o) { return o[1] < o[0] && o[0] > 0.0 && o[0] <= 1.0 && o[1] > 0.0; }
    static Params parse(std::span<const double> o) { return {o[0], o[1]}; }
    static std::uint64_t min_len(const Params&) { return hd::warm_up_length + 1; }
    static math::MinLen min_data(std::span<const double>) { return hd::warm_up_length + 1; }
};

// Where a step's outputs go: mama, fama, dc_period, alpha (null: not selected).
using Areas = std::array<double*, 4>;

struct State {
    hd::State hd;
    double prev_phase = 0.0;
    double mama = 0.0;
    double fama = 0.0;
    double alpha = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("prev_phase", &State::prev_phase),
                               json::field("mama", &State::mama), json::field("fama", &State::fama),
                               json::field("alpha", &State::alpha));
    }
    json::state_check::Verdict validate() const { return hd.validate(); }

    // The state after inputs 0 .. 22 (both averages start at input 22),
    // writing the outputs of input 22 to element 0 of each area. Fewer than
    // 23 values are an internal error.
    static State init_state(common::Slice values, const Areas& out, double fast, double slow);
};

// The step over values[0 .. n), output i of each selected area for value i.
void cycle(const double* values, std::size_t n, State& state, const Areas& out, double fast, double slow);

struct IndicatorState {
    State state;
    double fast_limit = 0.0;
    double slow_limit = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("fast_limit", &IndicatorState::fast_limit),
                               json::field("slow_limit", &IndicatorState::slow_limit));
    }
    // Refuses ring positions outside their slots, limits the options do not
    // take (0 < slow < fast <= 1) and a last alpha outside them.
    json::state_check::Verdict validate() const;

    // [mama, fama, dc_period, alpha] per new value (the optional ones empty
    // when not selected); an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// MAMA in the cycle shape (kernels/cycle_lanes.hpp): the homodyne's running
// values as the series record; the unit's own values the phase, both averages
// and alpha; the limits its constants.
struct Shape : kernels::cycle_lanes::OnHomodyne<State> {
    using Lane = State;
    using Options = mama::Options;
    using IndicatorState = mama::IndicatorState;
    static constexpr std::size_t values = 4, factors = 2, carried = 4, outputs = 4;
    static std::array<double*, 4> fields(State& s) { return {&s.prev_phase, &s.mama, &s.fama, &s.alpha}; }
    static std::array<double, 2> constants(const Options::Params& p, const State&) { return {p.fast, p.slow}; }

    // One bar on the price x with the limits (fast, slow): the homodyne
    // step, the phase (0 where I1 is zero, either sign), its decrease (at
    // least 1, 1 for NaN), alpha = fast / decrease capped at fast and raised
    // to slow (for slow <= fast the same as raising first and capping
    // second), then both averages. Hands out [mama, fama, dc_period, alpha].
    template <class D, class M>
    static void step(kernels::homodyne::Running<D>& h, std::array<D, 4>& v, const std::array<D, 2>& limits, D x,
                     std::array<D, 4>& y, M m) {
        namespace lp = kernels::lane_packs;
        const auto k = [](double c) { return lp::splat<D>(c); };
        D &prev_phase = v[0], &mama = v[1], &fama = v[2];
        const D fast = limits[0], slow = limits[1];
        const kernels::homodyne::Step<D> st = kernels::homodyne::step(h, x, m);
        const D phase = lp::select(st.i1 == k(0.0), k(0.0), m.atan(st.q1 / st.i1) * k(57.29577951308232));
        const D delta = lp::max_num(prev_phase - phase, k(1.0));
        prev_phase = phase;
        const D alpha = lp::max_num(lp::min_num(fast / delta, fast), slow);
        mama = lp::fma(alpha, x, (k(1.0) - alpha) * mama);
        const D half = alpha * k(0.5);
        fama = lp::fma(half, mama, (k(1.0) - half) * fama);
        v[3] = alpha;
        y = {mama, fama, st.smooth_period, alpha};
    }
};

// Outputs [mama, fama, dc_period, alpha] and the state; options [fast_limit,
// slow_limit], 0 < slow < fast <= 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::mama
