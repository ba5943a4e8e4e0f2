// MESA adaptive moving average of one series (MAMA) and its following
// average (FAMA). The homodyne discriminator on the same series gives each
// bar's in-phase and quadrature components; their phase's decrease since the
// last bar sets alpha = fast_limit / decrease, kept within [slow_limit,
// fast_limit]; MAMA smooths the price with alpha, FAMA smooths MAMA with
// alpha / 2. The first 22 inputs warm the homodyne state up and both
// averages start at input 22; n inputs give n - 22 outputs.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::mama {

namespace hd = homodynediscriminator;

inline constexpr std::size_t input_count = 1;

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

template <class D>
struct Running {
    D prev_phase{}, mama{}, fama{}, alpha{};
};

template <class D>
struct Bar {
    D mama, fama, dc_period, alpha;
};

// One full step on the price x with the limits f (fast) and s (slow): the
// homodyne step, the phase (0 where I1 is zero, either sign), its decrease
// (at least 1, 1 for NaN), alpha = f / decrease capped at f and raised to s
// (for s <= f the same as raising first and capping second), then both
// averages.
template <class D, class Atan>
inline Bar<D> step(hd::Running<D>& h, Running<D>& m, const D& x, const D& f, const D& s, Atan&& atan) {
    using math::fma;
    const hd::Step<D> st = hd::step(h, x, atan);
    const D phase = math::select(st.i1 == D(0.0), D(0.0), atan(st.q1 / st.i1) * D(57.29577951308232));
    const D delta = math::max_num(m.prev_phase - phase, D(1.0));
    m.prev_phase = phase;
    const D alpha = math::max_num(math::min_num(f / delta, f), s);
    m.mama = fma(alpha, x, (D(1.0) - alpha) * m.mama);
    const D half = alpha * D(0.5);
    m.fama = fma(half, m.mama, (D(1.0) - half) * m.fama);
    m.alpha = alpha;
    return {m.mama, m.fama, st.smooth_period, alpha};
}

// Where a step's outputs go (null: not selected).
struct Areas {
    double* mama;
    double* fama;
    double* dc_period;
    double* alpha;
};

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

    Running<double> running() const { return {prev_phase, mama, fama, alpha}; }
    void set_running(const Running<double>& r) {
        prev_phase = r.prev_phase;
        mama = r.mama;
        fama = r.fama;
        alpha = r.alpha;
    }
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

// The areas of a call's outputs from element `from` on.
Areas areas_of(common::Outputs& outputs, std::size_t from);

// Outputs [mama, fama, dc_period, alpha] and the state; options [fast_limit,
// slow_limit], 0 < slow < fast <= 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::mama
