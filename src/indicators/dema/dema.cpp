#include "indicators/dema/dema.hpp"

#include "core/internal_error.hpp"
#include "indicators/ema/ema.hpp"

namespace kelvox::indicators::dema {

State State::init_state(std::span<const double> real, std::uint64_t k, std::uint64_t period,
                        std::span<double> ema_out) {
    const std::uint64_t n = real.size();
    ensure(period >= 1 && period <= n && k <= n && ema_out.size() <= n, "dema: warm-up outside the series");
    const auto [alpha, beta] = ema::multipliers_for(period);
    // Position i has the slot i - first when i >= first (right alignment).
    const std::uint64_t first = n - ema_out.size();
    const auto put = [&](std::uint64_t i, double v) {
        if (i >= first) ema_out[i - first] = v;
    };
    double e1 = real[0];
    for (std::uint64_t i = 1; i < period; ++i) {
        e1 = ema::step(e1, alpha, beta, real[i]);
        put(i, e1);
    }
    if (n - k <= period) return State{e1, e1};
    double e2 = e1;
    for (std::uint64_t i = period; i < n - k; ++i) {
        e1 = ema::step(e1, alpha, beta, real[i]);
        put(i, e1);
        e2 = ema::step(e2, alpha, beta, e1);
    }
    return State{e1, e2};
}

// Leaf function with the selection tested once, outside the loop, so both
// running values stay in registers; the second smoothing and the outputs
// run one position behind the first (ema::smooth_ahead).
template <bool WithEma>
[[gnu::noinline]] State run_leaf(const double* x, double* dema, double* ema, std::size_t n, double alpha,
                                 double beta, State s) {
    double e2 = s.ema2;
    const double e1 = ema::smooth_ahead(x, n, s.ema1, alpha, beta, [&](std::size_t i, double v1) {
        if constexpr (WithEma) ema[i] = v1;
        e2 = ema::step(e2, alpha, beta, v1);
        dema[i] = combine(v1, e2);
    });
    return State{e1, e2};
}

State run(const double* x, double* dema, double* ema, std::size_t n, double alpha, double beta, State s) {
    return ema != nullptr ? run_leaf<true>(x, dema, ema, n, alpha, beta, s)
                          : run_leaf<false>(x, dema, nullptr, n, alpha, beta, s);
}

void Continuation::run(const double* x, std::size_t n, State& s, common::Outputs& out,
                       const std::array<double, 2>& m) {
    s = dema::run(x, out[0].data(), out[1].empty() ? nullptr : out[1].data(), n, m[0], m[1], s);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // NaN fails the range test: a NaN period is the caller's mistake.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];
    const std::uint64_t n = x.size();

    const std::uint64_t m = n - 2 * p + 2;
    const bool with_ema = sel.get(0);
    common::Outputs outputs = common::allocate_outputs({m}, sel, {n - p});
    State st = State::init_state(x, m, p, outputs[1]);
    const auto [alpha, beta] = ema::multipliers_for(p);
    double* ema_out = with_ema ? outputs[1].data() : nullptr;
    if (p == 1) {
        // The steady phase starts on the seed's own position, which has no
        // EMA slot; from position 1 on EMA slot i - 1 holds position i.
        st = run(x.data(), outputs[0].data(), nullptr, 1, alpha, beta, st);
        st = run(x.data() + 1, outputs[0].data() + 1, ema_out, m - 1, alpha, beta, st);
    } else {
        // Positions 2p - 2 .. n - 1: EMA slots p - 2 onward.
        st = run(x.data() + (2 * p - 2), outputs[0].data(), with_ema ? ema_out + (p - 2) : nullptr, m, alpha, beta,
                 st);
    }
    return std::pair{std::move(outputs), IndicatorState{st, {alpha, beta}}};
}

}  // namespace kelvox::indicators::dema
