#include "indicators/psar/psar.hpp"

#include <algorithm>
#include <limits>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::psar {

namespace {

namespace lp = kernels::lane_packs;

// The smaller of x and y, a NaN operand ignored (x on a tie).
inline double minnm(double x, double y) { return (y < x || x != x) ? y : x; }

// a > b ? x : y as a compare and a blend in vector registers: the
// new-extreme test below is a coin toss on most series, and a mispredicted
// branch costs more than both arms.
inline double if_greater(double a, double b, double x, double y) {
    using P = lp::Pack<2>;
    const P r = P{a, a} > P{b, b} ? P{x, x} : P{y, y};
    return r[0];
}

// The bound of an uptrend's stop from the two previous lows, so that
// min_or_second(bound, cand) is (cand > l2 ? l2 : cand) then (> l1 ? l1 : .)
// with the same result bits, NaN and signed zeros included, and one compare
// fewer on the stop's chain: l1 where l2 is above it or NaN, else l2.
// Compares and a blend in vector registers: a branch here would follow the
// data.
inline double clamp_below(double l2, double l1) {
    using P = lp::Pack<2>;
    const P a{l2, l2}, b{l1, l1};
    return ((a > b) | (a != a) ? b : a)[0];
}
// The downtrend's twin from the two previous highs.
inline double clamp_above(double h2, double h1) {
    using P = lp::Pack<2>;
    const P a{h2, h2}, b{h1, h1};
    return ((a < b) | (a != a) ? b : a)[0];
}

// The stop's bars j = 2 .. from the running values: h and l hold the two
// bars before the first new one at [0] and [1], then `count` new bars.
// Writes out[j - 2]. A leaf, so the running values stay in registers. The
// trend branch is taken the same way for many bars in a row; the tests of a
// new extreme are selects.
[[gnu::noinline]] State steps(const double* h, const double* l, std::size_t count, State st, double af,
                              double max_af, double* out) {
    double sar = st.psar, ep = st.extream, accel = st.accel;
    bool up = st.uptrend;
    for (std::size_t j = 2; j < count + 2; ++j) {
        const double cand = std::fma(accel, ep - sar, sar);
        if (up) {
            sar = lp::min_or_second(clamp_below(l[j - 2], l[j - 1]), cand);
            accel = if_greater(h[j], ep, minnm(accel + af, max_af), accel);
            ep = lp::max_or_second(h[j], ep);
            if (l[j] < sar) {
                sar = ep;
                up = false;
                accel = af;
                ep = l[j];
            }
        } else {
            sar = lp::max_or_second(clamp_above(h[j - 2], h[j - 1]), cand);
            accel = if_greater(ep, l[j], minnm(accel + af, max_af), accel);
            ep = lp::min_or_second(l[j], ep);
            if (h[j] > sar) {
                sar = ep;
                up = true;
                accel = af;
                ep = h[j];
            }
        }
        out[j - 2] = sar;
    }
    return State{sar, ep, accel, up};
}

// The first value, from bars 0 and 1.
State start(const double* h, const double* l, double af, double max_af) {
    const double s0 = h[0] + l[0], s1 = h[1] + l[1];
    State st;
    if (s0 <= s1) {
        double sar = std::fma(af, h[0] - l[0], l[0]);
        if (sar > std::numeric_limits<double>::max()) sar = std::numeric_limits<double>::max();
        if (sar > l[0]) sar = l[0];
        double accel = af, ep = h[0];
        if (h[1] > h[0]) {
            accel = minnm(af + af, max_af);
            ep = h[1];
        }
        st = State{sar, ep, accel, true};
        if (l[1] < sar) st = State{ep, l[1], af, false};
    } else {
        // Down, also when either sum is NaN.
        double sar = std::fma(af, l[0] - h[0], h[0]);
        if (sar < 0.0) sar = 0.0;
        if (sar < h[0]) sar = h[0];
        double accel = af, ep = l[0];
        if (l[1] < l[0]) {
            accel = minnm(af + af, max_af);
            ep = l[1];
        }
        st = State{sar, ep, accel, false};
        if (h[1] > sar) st = State{ep, h[1], af, true};
    }
    return st;
}

}  // namespace

IndicatorState IndicatorState::create(const State& st, common::Slice high, common::Slice low,
                                      const Options::Params& options) {
    ensure(high.size() >= 2 && low.size() >= 2, "psar: state without two bars");
    return IndicatorState{st, {high[high.size() - 2], high[high.size() - 1]}, {low[low.size() - 2], low[low.size() - 1]},
                          options};
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = json::state_check::check_length(high.size(), "high", 2)) return r;
    if (auto r = json::state_check::check_length(low.size(), "low", 2)) return r;
    // The options' own test (0 < acceleration < limit); every step keeps the
    // acceleration between the two.
    const auto [af, max_af] = options;
    if (auto r = json::state_check::check_number_above(af, "options[0]", 0.0)) return r;
    if (auto r = json::state_check::check_number_above(max_af, "options[1]", af)) return r;
    return json::state_check::check_number_in(state.accel, "accel", af, false, max_af, false);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    const std::size_t f = inputs[0].size();
    if (f == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != f) return IndicatorError::InvalidInputs;
    // Restored states are checked on restore; this guards the two bars all the same.
    if (validate()) return IndicatorError::InvalidIndicatorState;
    common::Outputs outputs = common::allocate_outputs({f});
    double* out = outputs[0].data();
    // The first new bars against the two stored ones, from a copy of the four;
    // the rest against their predecessors in place.
    const std::size_t head = std::min<std::size_t>(f, 2);
    double h[4] = {high[0], high[1], 0.0, 0.0}, l[4] = {low[0], low[1], 0.0, 0.0};
    for (std::size_t i = 0; i < head; ++i) {
        h[2 + i] = inputs[0][i];
        l[2 + i] = inputs[1][i];
    }
    state = steps(h, l, head, state, options[0], options[1], out);
    if (f > 2) state = steps(inputs[0].data(), inputs[1].data(), f - 2, state, options[0], options[1], out + 2);
    high = {h[head], h[head + 1]};
    if (f > 2) high = {inputs[0][f - 2], inputs[0][f - 1]};
    low = {l[head], l[head + 1]};
    if (f > 2) low = {inputs[1][f - 2], inputs[1][f - 1]};
    return outputs;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, const Options::Params& options) {
    const auto [af, max_af] = options;
    const common::Slice high = inputs[0], low = inputs[1];
    const std::size_t n = high.size();
    ensure(n >= 2 && low.size() == n, "psar: fewer than two bars");
    common::Outputs outputs = common::allocate_outputs({n - 1});
    State st = start(high.data(), low.data(), af, max_af);
    outputs[0][0] = st.psar;
    st = steps(high.data(), low.data(), n - 2, st, af, max_af, outputs[0].data() + 1);
    return std::pair{std::move(outputs), IndicatorState::create(st, high, low, options)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked.value());
}

}  // namespace kelvox::indicators::psar
