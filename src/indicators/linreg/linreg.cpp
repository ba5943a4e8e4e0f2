/*
 * Runs the single-series least-squares fit for LINREG and TSF. compute checks the options, seeds
 * the sums from inputs 1 to p - 1, runs cycle over the rest and keeps the last p - 1 inputs in a
 * FitState, from whose window batch_indicator continues. cycle picks one of sixteen compiled loops
 * by which sinks are non-null. Each loop runs the sums' chain over a chunk and then the fits of
 * that chunk.
 */
#include "indicators/linreg/linreg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/internal_error.hpp"

namespace kelvox::indicators::linreg {

std::array<double, 2> State::constants(std::uint64_t period) {
    double sum_x = 0.0, sum_x2 = 0.0;
    // With p = 3, sum_x = 1 + 2 + 3 = 6 and sum_x2 = 1 + 4 + 9 = 14, so per = 1 / (14 * 3 - 36) =
    // 1 / 6.
    for (std::uint64_t i = 1; i < period; ++i) {
        const double x = static_cast<double>(i);
        sum_x += x;
        sum_x2 += x * x;
    }
    sum_x += static_cast<double>(period);
    sum_x2 += static_cast<double>(period * period);  // the square formed in integers, then converted
    const double n = static_cast<double>(period);
    return {sum_x, 1.0 / ((sum_x2 * n) - sum_x * sum_x)};
}

State State::seed(const double* values, std::uint64_t period) {
    double sum_y = 0.0, sum_xy = 0.0;
    // With p = 3 and values [a, b], sum_y = a + b and sum_xy = a * 1 + b * 2, the oldest at x = 1.
    for (std::uint64_t i = 1; i < period; ++i) {
        const double x = static_cast<double>(i);
        const double y = values[i - 1];
        sum_y += y;
        sum_xy += y * x;
    }
    const auto [sum_x, per] = constants(period);
    return State{sum_x, sum_y, sum_xy, per};
}

json::state_check::Verdict State::validate(std::uint64_t period) const {
    const auto [x, p] = constants(period);
    if (auto v = json::state_check::check_value(sum_x, "sum_x", x)) return v;
    return json::state_check::check_value(per, "per", p);
}

namespace {

// One instantiation per choice of outputs, so the loops carry no test per
// step; a leaf, so that the sums stay in registers.
template <bool Tsf, bool Line, bool Slope, bool Intercept>
[[gnu::noinline]] State run(const double* values, std::size_t steps, std::uint64_t period, State st, Sinks out) {
    using namespace chunked;
    const double n = static_cast<double>(period);
    // p + 1 is the x of the forecast one step past the newest point, used only by TSF.
    const double n1 = static_cast<double>(period + 1);
    const double sum_x = st.sum_x, per = st.per;
    // The sums as locals: taken from the record, side by side, the compiler
    // packed the two chains into one vector and they waited on its shuffles.
    double sum_y = st.sum_y, sum_xy = st.sum_xy;
    alignas(64) double sy[chunk], sxy[chunk];
    for (std::size_t j0 = 0; j0 < steps; j0 += chunk) {
        const std::size_t m = std::min(chunk, steps - j0);
        // Step j0 enters values[j0 + p - 1] and drops values[j0]; with p = 3, step 0 enters
        // values[2] and leaves values[0].
        enter_chunk(values + (period - 1) + j0, values + j0, m, n, sum_y, sum_xy, sy, sxy);
        // The sinks shift by j0 so that fit_chunk writes from its own index 0; an unselected
        // output stays null.
        const Sinks at{Tsf ? out.tsf + j0 : nullptr, Line ? out.linreg + j0 : nullptr,
                       Slope ? out.slope + j0 : nullptr, Intercept ? out.intercept + j0 : nullptr};
        fit_chunk<Tsf, Line, Slope, Intercept>(sy, sxy, m, n, n1, sum_x, per, at);
    }
    st.sum_y = sum_y;
    st.sum_xy = sum_xy;
    return st;
}

using Run = State (*)(const double*, std::size_t, std::uint64_t, State, Sinks);

template <std::size_t... M>
constexpr std::array<Run, sizeof...(M)> runs(std::index_sequence<M...>) {
    // Bit 8 selects Tsf, 4 Line, 2 Slope and 1 Intercept; M = 5 gives run<false, true, false,
    // true>. cycle must build its index with the same bits.
    return {&run<(M & 8) != 0, (M & 4) != 0, (M & 2) != 0, (M & 1) != 0>...};
}
constexpr auto by_sinks = runs(std::make_index_sequence<16>{});

double* data_or_null(common::Vec& v) { return v.empty() ? nullptr : v.data(); }

}  // namespace

State cycle(const double* values, std::size_t steps, std::uint64_t period, State st, const Sinks& out) {
    ensure(period >= 1, "linreg: period below one");
    // Zero steps return the sums unchanged and write nothing.
    if (steps == 0) return st;
    const std::size_t m = (out.tsf ? 8 : 0) | (out.linreg ? 4 : 0) | (out.slope ? 2 : 0) | (out.intercept ? 1 : 0);
    return by_sinks[m](values, steps, period, st, out);
}

// LINREG yields [linreg, slope, intercept] with no tsf sink; TSF yields [tsf, linreg, slope,
// intercept]. An empty, unselected output gives a null sink.
common::Outputs fit_outputs(Main m, std::size_t n, common::OptionalOutputs sel, Sinks& s) {
    if (m == Main::Linreg) {
        common::Outputs o = common::allocate_outputs({n}, sel, {n, n});
        s = Sinks{nullptr, data_or_null(o[0]), data_or_null(o[1]), data_or_null(o[2])};
        return o;
    }
    common::Outputs o = common::allocate_outputs({n}, sel, {n, n, n});
    s = Sinks{data_or_null(o[0]), data_or_null(o[1]), data_or_null(o[2]), data_or_null(o[3])};
    return o;
}

template <Main M>
FitState<M> FitState<M>::create(const State& st, std::span<const double> series, std::uint64_t period) {
    ensure(period >= 1 && period - 1 <= series.size(), "linreg: series shorter than the kept window");
    FitState s;
    s.state = st;
    // Period 1 keeps no values.
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(period - 1), series.end());
    s.period = period;
    return s;
}

template <Main M>
json::state_check::Verdict FitState<M>::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period - 1)) return v;
    return state.validate(period);
}

template <Main M>
Result<common::Outputs> FitState<M>::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // Both failures return before any output is allocated or state is touched.
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (period == 0 || real.size() != period - 1) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = x.size();
    Sinks sinks;
    common::Outputs outputs = fit_outputs(M, k, sel, sinks);
    // cycle reads joined[0 .. p - 2 + k], so joined must start with the p - 1 kept values followed
    // by the k new ones. The returned sums replace state.
    state = real.slide(x, [&](const double* joined) { return cycle(joined, k, period, state, sinks); });
    return outputs;
}

template <Main M>
Result<std::pair<common::Outputs, FitState<M>>> compute(const common::Inputs<1>& inputs,
                                                        std::span<const double> options, common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    // The options check ensures more than p inputs. For p = 3 and five inputs, n = 2: values for
    // inputs 3 and 4.
    const std::size_t n = x.size() - p;
    Sinks sinks;
    common::Outputs outputs = fit_outputs(M, n, sel, sinks);
    // Input 0 is skipped: the seed covers inputs 1 to p - 1, and step 0 enters input p.
    const State st = cycle(x.data() + 1, n, p, State::seed(x.data() + 1, p), sinks);
    return std::pair{std::move(outputs), FitState<M>::create(st, x, p)};
}

// Both modules' states and computations are instantiated here, for use outside this file.
template struct FitState<Main::Linreg>;
template struct FitState<Main::Tsf>;
template Result<std::pair<common::Outputs, FitState<Main::Linreg>>> compute<Main::Linreg>(
    const common::Inputs<1>&, std::span<const double>, common::OptionalOutputs);
template Result<std::pair<common::Outputs, FitState<Main::Tsf>>> compute<Main::Tsf>(const common::Inputs<1>&,
                                                                                     std::span<const double>,
                                                                                     common::OptionalOutputs);

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return compute<Main::Linreg>(inputs, options, sel);
}

}  // namespace kelvox::indicators::linreg
