#include "indicators/vosc/vosc.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::vosc {

State State::init_state(std::uint64_t s, std::uint64_t p, std::span<const double> x, double* short_sma) {
    State st;
    if (p == 0) return st;
    const double m = multiplier_for(s);
    const std::uint64_t end = std::min<std::uint64_t>(p, x.size());
    for (std::uint64_t k = 0; k < end; ++k) {
        const double v = x[k];
        if (k < s) {
            st.short_sum = st.short_sum + v;
        } else {
            st.short_sum = st.short_sum + (v - x[k - s]);
            if (short_sma) short_sma[k - s] = m * st.short_sum;
        }
        st.long_sum = st.long_sum + v;
    }
    return st;
}

namespace {
template <bool Short, bool Long>
State run(const double* x, std::size_t count, std::uint64_t s, std::uint64_t p, State st, double sm, double lm,
          double* vosc_out, double* short_sma, double* long_sma) {
    double ss = st.short_sum, ls = st.long_sum;
    const double* enter = x + p;
    const double* short_leave = x + (p - s);
    for (std::size_t h = 0; h < count; ++h) {
        ls = ls + (enter[h] - x[h]);
        ss = ss + (enter[h] - short_leave[h]);
        const double long_avg = lm * ls;
        const double short_avg = sm * ss;
        vosc_out[h] = oscillator(short_avg, long_avg);
        if constexpr (Short) short_sma[h] = short_avg;
        if constexpr (Long) long_sma[h] = long_avg;
    }
    return State{ss, ls};
}
}  // namespace

// A leaf function: the sums stay in registers through the loop.
[[gnu::noinline]] State cycle(const double* x, std::size_t count, std::uint64_t s, std::uint64_t p, State st,
                              double sm, double lm, double* vosc_out, double* short_sma, double* long_sma) {
    if (short_sma && long_sma) return run<true, true>(x, count, s, p, st, sm, lm, vosc_out, short_sma, long_sma);
    if (short_sma) return run<true, false>(x, count, s, p, st, sm, lm, vosc_out, short_sma, nullptr);
    if (long_sma) return run<false, true>(x, count, s, p, st, sm, lm, vosc_out, nullptr, long_sma);
    return run<false, false>(x, count, s, p, st, sm, lm, vosc_out, nullptr, nullptr);
}

IndicatorState IndicatorState::create(std::span<const double> x, std::uint64_t s, std::uint64_t p, const State& state,
                                      double short_multiplier, double long_multiplier) {
    ensure(p <= x.size(), "vosc: series shorter than the long period");
    IndicatorState r;
    r.volume.assign(x.end() - static_cast<std::ptrdiff_t>(p), x.end());
    r.state = state;
    r.multipliers = {short_multiplier, long_multiplier};
    r.periods = {s, p};
    return r;
}

json::state_check::Verdict IndicatorState::validate() const {
    const auto [s, p] = periods;
    if (auto r = json::state_check::check_at_least(s, "periods[0]", 1)) return r;
    if (auto r = json::state_check::check_at_most(s, "periods[0]", p, "periods[1]")) return r;
    if (auto r = json::state_check::check_length(volume.size(), "volume", p)) return r;
    if (auto r = json::state_check::check_value(multipliers[0], "multipliers[0]", multiplier_for(s))) return r;
    return json::state_check::check_value(multipliers[1], "multipliers[1]", multiplier_for(p));
}

static double* data_or_null(common::Vec& v) { return v.empty() ? nullptr : v.data(); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (validate()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    common::Outputs out = common::allocate_outputs({k}, sel, {k, k});
    state = volume.slide(x, [&](const double* c) {
        return cycle(c, k, periods[0], periods[1], state, multipliers[0], multipliers[1], out[0].data(),
                     data_or_null(out[1]), data_or_null(out[2]));
    });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t s = checked->short_period, p = checked->long_period;

    const common::Slice x = inputs[0];
    const std::size_t n = x.size();
    common::Outputs out = common::allocate_outputs({n - p}, sel, {n - s, n - p});
    double* short_sma = data_or_null(out[1]);
    const State warm = State::init_state(s, p, x, short_sma);
    const double sm = multiplier_for(s);
    const double lm = multiplier_for(p);
    const State st = cycle(x.data(), n - p, s, p, warm, sm, lm, out[0].data(), short_sma ? short_sma + (p - s) : nullptr,
                           data_or_null(out[2]));
    return std::pair{std::move(out), IndicatorState::create(x, s, p, st, sm, lm)};
}

}  // namespace kelvox::indicators::vosc
