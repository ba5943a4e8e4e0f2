#include "indicators/supersmoother/supersmoother.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::supersmoother {

Multipliers multipliers_for(std::uint64_t period) {
    // The constants are the doubles as written, not derived from sqrt(2).
    const double f = 3.141592653589793 / static_cast<double>(period);
    const double a = std::exp(f * -1.414);
    const double k = std::cos(f * 1.414);
    const double e = std::exp(f * -2.828);
    const double c2 = k * (a + a);
    return {c2, -e, e + (1.0 - c2)};
}

json::state_check::Verdict check_multipliers(const Multipliers& found, std::string_view field) {
    const std::string f(field);
    // c3 falls with the period, from period 1's toward -1.
    const double c3 = found[1];
    const double top = multipliers_for(1)[1], bottom = multipliers_for(math::u64_max)[1];
    if (auto v = json::state_check::check_number_in(c3, f + "[1]", bottom, false, top, false)) return v;
    // The first period whose c3 is at most the restored one, by bisection.
    std::uint64_t lo = 1, hi = math::u64_max;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (multipliers_for(mid)[1] <= c3)
            hi = mid;
        else
            lo = mid + 1;
    }
    const Multipliers first = multipliers_for(lo);
    if (auto v = json::state_check::check_value(c3, f + "[1]", first[1])) return v;
    // Neighbouring periods of about 10^8 and more can share a c3: any of them
    // may have made the triple.
    for (std::uint64_t p = lo, tries = 0; tries < search_span && p != 0; ++p, ++tries) {
        const Multipliers m = multipliers_for(p);
        if (std::bit_cast<std::uint64_t>(m[1]) != std::bit_cast<std::uint64_t>(c3)) break;
        if (std::bit_cast<std::uint64_t>(m[0]) == std::bit_cast<std::uint64_t>(found[0]) &&
            std::bit_cast<std::uint64_t>(m[2]) == std::bit_cast<std::uint64_t>(found[2]))
            return std::nullopt;
    }
    if (auto v = json::state_check::check_value(found[0], f + "[0]", first[0])) return v;
    return json::state_check::check_value(found[2], f + "[2]", first[2]);
}

namespace {
// A leaf loop: the running values stay in registers.
[[gnu::noinline]] State run(const double* x, double* out, std::size_t n, State st, double c2, double c3, double h) {
    double y1 = st.y1, y2 = st.y2, prev = st.prev_real;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = step(y1, y2, pair_sum(prev, x[i]), c2, c3, h);
        y2 = y1;
        y1 = y;
        prev = x[i];
        out[i] = y;
    }
    return State{y1, y2, prev};
}
}  // namespace

void State::skip(const double* x, std::size_t n, const Multipliers& m) {
    const double h = m[2] * 0.5;
    for (std::size_t i = 0; i < n; ++i) {
        const double y = step(y1, y2, pair_sum(prev_real, x[i]), m[0], m[1], h);
        y2 = y1;
        y1 = y;
        prev_real = x[i];
    }
}

void State::advance(const double* x, double* out, std::size_t n, const Multipliers& m) {
    *this = run(x, out, n, *this, m[0], m[1], m[2] * 0.5);
}

State warm_up(common::Slice x, std::uint64_t period, const Multipliers& m) {
    State s;
    s.skip(x.data(), static_cast<std::size_t>(std::min<std::uint64_t>(period, x.size())), m);
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    common::Outputs outputs = common::allocate_outputs({x.size()});
    state.advance(x.data(), outputs[0].data(), x.size(), multipliers);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // NaN fails the range test: a NaN period is the caller's mistake.
    if (options.empty() || !(options[0] >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t n = math::to_period(options[0]);
    const Multipliers m = multipliers_for(n);
    const common::Slice x = inputs[0];
    if (x.size() < math::sat_add(n, 1)) return IndicatorError::NotEnoughData;
    State s = warm_up(x, n, m);
    common::Outputs outputs = common::allocate_outputs({x.size() - n});
    s.advance(x.data() + n, outputs[0].data(), x.size() - n, m);
    return std::pair{std::move(outputs), IndicatorState{m, s}};
}

math::MinLen min_data(std::span<const double> options) {
    ensure(!options.empty(), "supersmoother: min_data needs the period");
    return math::widen(math::to_period(options[0])) + 1;
}

}  // namespace kelvox::indicators::supersmoother
