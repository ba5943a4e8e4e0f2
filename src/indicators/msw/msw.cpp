/*
 * Computes the sine and lead outputs from one Fourier term of a sliding window of `period` values.
 * Cosine and sine tables weight the window into the sums rp and ip, and the rotation (wr, wi) by
 * one step angle carries them forward as cycle_lanes::run advances. `indicator` seeds on the first
 * `period` values and writes both outputs for every later one. `batch_indicator` continues from
 * the stored window, and `validate` rebuilds the tables and the rotation to check a loaded state.
 */
#include "indicators/msw/msw.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::msw {

// Index i gets angle (period - 1 - i) steps, so the window's last value has angle 0. Example with
// inv_period 0.25 and period 4: i = 0 gives cos about 0 and sin -1, and i = 3 gives cos 1 and sin
// 0.
std::pair<std::vector<double>, std::vector<double>> precompute_twiddles(std::uint64_t period, double inv_period) {
    std::vector<double> c(period), s(period);
    for (std::uint64_t i = 0; i < period; ++i) {
        const double k = static_cast<double>(period - 1 - i);
        const double angle = inv_period * (k * two_pi);
        c[i] = std::cos(angle);
        s[i] = std::sin(angle);
    }
    return {std::move(c), std::move(s)};
}

std::pair<double, double> rotation(double inv_period) {
    double wr = 0.0, wi = 0.0;
    ::sincos(inv_period * two_pi, &wi, &wr);
    return {wr, wi};
}

double warm_sum(const double* t, const double* x, std::size_t p, bool four_products) {
    double sum = 0.0;
    std::size_t j = 0;
    // Eight fma accumulators run over whole blocks of eight and are summed left to right, then the
    // remainder is added by fma. Example p = 10: the blocks cover 0..7, then values 8 and 9
    // follow.
    if (p >= 8) {
        double s[8] = {};
        for (; j + 8 <= p; j += 8)
            for (std::size_t q = 0; q < 8; ++q) s[q] = std::fma(t[j + q], x[j + q], s[q]);
        sum = s[0];
        for (std::size_t q = 1; q < 8; ++q) sum = sum + s[q];
    } else if (four_products && p >= 4) {
        sum = ((t[0] * x[0] + t[1] * x[1]) + t[2] * x[2]) + t[3] * x[3];
        j = 4;
    }
    for (; j < p; ++j) sum = std::fma(t[j], x[j], sum);
    return sum;
}

void advance(const double* w, std::size_t period, std::size_t count, State& st, double* sine, double* lead) {
    kernels::cycle_lanes::run<Shape>(w, period, count, st, {st.wr, st.wi}, {sine, lead});
}

IndicatorState IndicatorState::create(common::Slice data, std::uint64_t period, double inv_period) {
    ensure(period <= data.size(), "msw: the seed needs `period` values");
    IndicatorState s;
    auto [c, sn] = precompute_twiddles(period, inv_period);
    // The window is the last `period` values of data; `indicator` passes only the first n, so the
    // seed uses those.
    const double* window = data.data() + (data.size() - period);
    s.state.rp = warm_sum(c.data(), window, period, true);
    s.state.ip = warm_sum(sn.data(), window, period, true);
    std::tie(s.state.wr, s.state.wi) = rotation(inv_period);
    s.real.assign(window, window + period);
    s.period = period;
    s.cos_twiddles = std::move(c);
    s.sin_twiddles = std::move(sn);
    return s;
}

json::state_check::Verdict IndicatorState::check_lengths() const {
    // A non-empty verdict is a failure; the first one found is returned, starting with the period.
    if (period == 0) return json::state_check::period_below_one(period);
    if (auto v = json::state_check::check_length(real.size(), "real", period)) return v;
    if (auto v = json::state_check::check_length(cos_twiddles.size(), "cos_twiddles", period)) return v;
    return json::state_check::check_length(sin_twiddles.size(), "sin_twiddles", period);
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = check_lengths()) return v;
    // The tables and the rotation are the period's, bit for bit (the window's
    // length bounds the work).
    const double inv = inv_period_for(period);
    const auto [c, s] = precompute_twiddles(period, inv);
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (auto v = json::state_check::check_value(cos_twiddles[i], "cos_twiddles[" + std::to_string(i) + "]", c[i]))
            return v;
        if (auto v = json::state_check::check_value(sin_twiddles[i], "sin_twiddles[" + std::to_string(i) + "]", s[i]))
            return v;
    }
    const auto [wr, wi] = rotation(inv);
    if (auto v = json::state_check::check_value(state.wr, "wr", wr)) return v;
    return json::state_check::check_value(state.wi, "wi", wi);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    // A loaded state with mismatched lengths is refused before any window is read.
    if (check_lengths()) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = x.size();
    common::Outputs outputs = common::allocate_outputs({m, m});
    // The run works on a copy, so `state` changes only after the whole slide has finished.
    State st = state;
    real.slide(x, [&](const double* w) {
        advance(w, static_cast<std::size_t>(period), m, st, outputs[0].data(), outputs[1].data());
    });
    state = st;
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t n = checked->period;
    const common::Slice x = inputs[0];
    const double inv = inv_period_for(n);
    IndicatorState s = IndicatorState::create(x.first(n), n, inv);
    const std::size_t m = x.size() - n;
    common::Outputs outputs = common::allocate_outputs({m, m});
    advance(x.data(), n, m, s.state, outputs[0].data(), outputs[1].data());
    // Example: 10 values and period 4: the seed uses values 0..3, six outputs are written, and
    // real then holds values 6..9.
    s.real.assign(x.end() - static_cast<std::ptrdiff_t>(n), x.end());
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::msw
