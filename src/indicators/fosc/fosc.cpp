#include "indicators/fosc/fosc.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/internal_error.hpp"

namespace kelvox::indicators::fosc {

State State::init_state(std::span<const double> series, std::uint64_t period, std::span<double> tsf,
                        std::span<double> linreg, std::span<double> slope, std::span<double> intercept) {
    ensure(period >= 1 && series.size() > period, "fosc: warm-up needs the period and one more value");
    const std::size_t after = series.size() - period;  // values from input p on
    // The slot of input p in a slice ending at the newest input, if it has one.
    auto slot = [&](std::span<double> s) -> double* { return s.size() >= after ? s.data() + (s.size() - after) : nullptr; };
    double forecast = 0.0;
    const linreg::Sinks sinks{&forecast, slot(linreg), slot(slope), slot(intercept)};
    const linreg::State st =
        linreg::cycle(series.data() + 1, 1, period, linreg::State::seed(series.data() + 1, period), sinks);
    if (double* t = slot(tsf)) *t = forecast;
    return State{st, forecast};
}

namespace {

namespace lp = kernels::lane_packs;

// fosc of steps [j, j + V): the new values against the forecasts made one
// step earlier (forecast[j] for step j).
template <std::size_t V>
[[gnu::always_inline]] inline void oscillate(const double* y, const double* forecast, double* fosc, std::size_t j) {
    const lp::Pack<V> x = lp::load<V>(y + j);
    lp::store<V>(fosc + j, ((x - lp::load<V>(forecast + j)) * lp::broadcast<V>(100.0)) / x);
}

// LINREG's chunked single-series loop (linreg::chunked) with the forecast
// kept for each step: its fits write the forecasts one slot on in a scratch
// row whose slot 0 holds the forecast the chunk starts from, and fosc then
// compares each new value with its slot. Same operations on the same values
// as one loop of whole steps.
template <bool Tsf, bool Line, bool Slope, bool Intercept>
[[gnu::noinline]] State run(const double* values, std::size_t steps, std::uint64_t period, State st, double* fosc,
                            linreg::Sinks out) {
    using namespace linreg::chunked;
    constexpr std::size_t V = lp::native_width;
    const double n = static_cast<double>(period);
    const double n1 = static_cast<double>(period + 1);
    const double sum_x = st.linreg_state.sum_x, per = st.linreg_state.per;
    double sum_y = st.linreg_state.sum_y, sum_xy = st.linreg_state.sum_xy;  // locals: see linreg's loop
    alignas(64) double sy[chunk], sxy[chunk], forecast[chunk + 1];
    forecast[0] = st.tsf;
    const double* enter = values + (period - 1);
    for (std::size_t j0 = 0; j0 < steps; j0 += chunk) {
        const std::size_t m = std::min(chunk, steps - j0);
        enter_chunk(enter + j0, values + j0, m, n, sum_y, sum_xy, sy, sxy);
        const linreg::Sinks at{forecast + 1, Line ? out.linreg + j0 : nullptr, Slope ? out.slope + j0 : nullptr,
                               Intercept ? out.intercept + j0 : nullptr};
        fit_chunk<true, Line, Slope, Intercept>(sy, sxy, m, n, n1, sum_x, per, at);
        std::size_t j = 0;
        for (; j + V <= m; j += V) oscillate<V>(enter + j0, forecast, fosc + j0, j);
        for (; j < m; ++j) oscillate<1>(enter + j0, forecast, fosc + j0, j);
        if constexpr (Tsf) std::copy(forecast + 1, forecast + 1 + m, out.tsf + j0);
        forecast[0] = forecast[m];
    }
    st.linreg_state.sum_y = sum_y;
    st.linreg_state.sum_xy = sum_xy;
    st.tsf = forecast[0];
    return st;
}

using Run = State (*)(const double*, std::size_t, std::uint64_t, State, double*, linreg::Sinks);

template <std::size_t... M>
constexpr std::array<Run, sizeof...(M)> runs(std::index_sequence<M...>) {
    return {&run<(M & 8) != 0, (M & 4) != 0, (M & 2) != 0, (M & 1) != 0>...};
}
constexpr auto by_sinks = runs(std::make_index_sequence<16>{});

// Optional output o's sink from element `from` on; null when not produced.
double* sink(common::Outputs& outputs, std::size_t o, std::size_t from) {
    return outputs[o].empty() ? nullptr : outputs[o].data() + from;
}
linreg::Sinks optional_sinks(common::Outputs& outputs, std::size_t from) {
    return {sink(outputs, 1, from), sink(outputs, 2, from), sink(outputs, 3, from), sink(outputs, 4, from)};
}

}  // namespace

State cycle(const double* values, std::size_t steps, std::uint64_t period, State st, double* fosc,
            const linreg::Sinks& out) {
    ensure(period >= 1, "fosc: period below one");
    if (steps == 0) return st;
    const std::size_t m = (out.tsf ? 8 : 0) | (out.linreg ? 4 : 0) | (out.slope ? 2 : 0) | (out.intercept ? 1 : 0);
    return by_sinks[m](values, steps, period, st, fosc, out);
}

IndicatorState IndicatorState::create(const State& st, std::span<const double> series, std::uint64_t period) {
    ensure(period >= 1 && period - 1 <= series.size(), "fosc: series shorter than the kept window");
    IndicatorState s;
    s.state = st;
    s.real.assign(series.end() - static_cast<std::ptrdiff_t>(period - 1), series.end());
    s.period = period;
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period - 1)) return v;
    // The fit's constants are the period's, by linear regression's own check.
    return state.linreg_state.validate(period);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (period == 0 || real.size() != period - 1) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = x.size();
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k, k, k});
    const linreg::Sinks sinks = optional_sinks(outputs, 0);
    state = real.slide(x, [&](const double* joined) { return cycle(joined, k, period, state, outputs[0].data(), sinks); });
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    const std::size_t n = x.size() - p;  // optional values; fosc has one fewer
    common::Outputs outputs = common::allocate_outputs({n - 1}, sel, {n, n, n, n});
    State st = State::init_state(x, p, outputs[1], outputs[2], outputs[3], outputs[4]);
    st = cycle(x.data() + 2, n - 1, p, st, outputs[0].data(), optional_sinks(outputs, 1));
    return std::pair{std::move(outputs), IndicatorState::create(st, x, p)};
}

}  // namespace kelvox::indicators::fosc
