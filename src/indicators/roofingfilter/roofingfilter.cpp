/*
 * Runs the roofing filter: a high-pass stage whose output feeds a super smoother. `indicator`
 * checks the options and sizes both outputs. `State::init_state` then warms both stages up from
 * zeros over the first max(ss, hp) bars, and `State::advance` steps the rest. `batch_indicator`
 * continues from the stored `State` and `Multipliers` through the same `advance`. The `run`
 * template compiles the high-pass store in or out.
 */
#include "indicators/roofingfilter/roofingfilter.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"

namespace kelvox::indicators::roofingfilter {

Multipliers multipliers_for(std::uint64_t ss_period, std::uint64_t hp_period) {
    return {supersmoother::multipliers_for(ss_period), highpass::multipliers_for(hp_period)};
}

// `fmax` passes over one NaN operand: (10, 48) and (NaN, 48) both give 48.
std::uint64_t warm_up_length(double ss_option, double hp_option) {
    return math::to_period(std::fmax(ss_option, hp_option));
}

namespace {
// The step loop as a leaf, the high-pass store compiled in or out. The
// smoother's previous input is read from the state once; after one step it
// is the high-pass value.
template <bool Hp>
[[gnu::noinline]] State run(const double* x, std::size_t n, State st, const Multipliers& m, double* roofing,
                            double* highpass) {
    const Factors<double> f = factors<double>(m);
    const double gain = m.second[1];
    // The state is copied into locals so the loop keeps it in registers; it is written back once
    // at the end.
    double hp = st.hp_state.y1, prev = st.hp_state.prev_real, ss_prev = st.ss_state.prev_real;
    double y1 = st.ss_state.y1, y2 = st.ss_state.y2;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = highpass::change_term(x[i], prev, gain);
        roofing[i] = step(hp, y1, y2, ss_prev, t, f);
        if constexpr (Hp) highpass[i] = hp;
        // The smoother's previous input is the previous high-pass value, not the raw input.
        ss_prev = hp;
        prev = x[i];
    }
    // The smoother keeps y1, y2 and the last high-pass value. The high-pass stage keeps its value
    // and the last raw input.
    return State{{y1, y2, ss_prev}, {hp, prev}};
}
}  // namespace

void State::advance(const double* x, std::size_t n, const Multipliers& m, double* roofing, double* highpass) {
    // An empty run returns before `run`, so the state stays exactly as it was.
    if (n == 0) return;
    *this = highpass ? run<true>(x, n, *this, m, roofing, highpass) : run<false>(x, n, *this, m, roofing, nullptr);
}

State State::init_state(common::Slice real, std::uint64_t ss_count, std::uint64_t hp_count, const Multipliers& m,
                        std::span<double> highpass_out) {
    const std::size_t len = real.size();
    // The warm-up never reads past the series, even when it is shorter than the larger period.
    const std::size_t bars = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(ss_count, hp_count), len));
    const std::size_t o = highpass_out.size();
    ensure(o <= len, "roofingfilter: high-pass area longer than the series");
    // With len 100 and hp 48, there are 52 high-pass values and first is 48, so bar 48 writes
    // index 0.
    const std::size_t first = len - o;  // the bar of highpass_out[0]
    const Factors<double> f = factors<double>(m);
    State s;
    for (std::size_t i = 0; i < bars; ++i) {
        const double t = highpass::change_term(real[i], s.hp_state.prev_real, m.second[1]);
        double hp = s.hp_state.y1;
        step(hp, s.ss_state.y1, s.ss_state.y2, s.ss_state.prev_real, t, f);
        s.hp_state = {hp, real[i]};
        s.ss_state.prev_real = hp;
        // Warm-up bars from `first` up to warm - 1 already hold high-pass outputs; `advance`
        // writes the rest.
        if (i >= first) highpass_out[i - first] = hp;
    }
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs outputs = common::allocate_outputs({x.size()}, sel, {x.size()});
    state.advance(x.data(), x.size(), multipliers, outputs[0].data(), outputs[1].empty() ? nullptr : outputs[1].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // NaN fails the range tests: a NaN period is the caller's mistake.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const Params& p = checked.value();
    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    // The roofing output has n - warm values, the high-pass output n - hp. With n 100, ss 60 and
    // hp 48, that is 40 and 52.
    common::Outputs outputs = common::allocate_outputs({n - p.warm}, sel, {n - p.hp});
    std::span<double> hp_out(outputs[1].data(), outputs[1].size());
    State s = State::init_state(x, p.ss, p.hp, p.multipliers, hp_out);
    // The high-pass values of bars hp .. warm-1 came from the warm-up. With ss 60 and hp 48,
    // `advance` starts at index 60 - 48 = 12.
    s.advance(x.data() + p.warm, n - p.warm, p.multipliers, outputs[0].data(),
              hp_out.empty() ? nullptr : hp_out.data() + (p.warm - p.hp));
    return std::pair{std::move(outputs), IndicatorState{p.multipliers, s}};
}

}  // namespace kelvox::indicators::roofingfilter
