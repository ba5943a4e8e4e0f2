#include "indicators/tema/tema.hpp"

#include <algorithm>

#include "core/internal_error.hpp"
#include "indicators/ema/ema.hpp"

namespace kelvox::indicators::tema {

namespace {

// One loop per combination of optional outputs, so the loop tests nothing.
// A leaf function: the three running values stay in registers.
template <bool Dema, bool Ema>
[[gnu::noinline]] void cycle(const double* x, std::size_t n, State& s, double* tema, double* dema, double* ema,
                             double alpha, double beta) {
    double e2 = s.dema_state.ema2;
    double e3 = s.ema3;
    // The later stages and the outputs run one position behind the first
    // stage (ema::smooth_ahead).
    const double e1 = ema::smooth_ahead(x, n, s.dema_state.ema1, alpha, beta, [&](std::size_t i, double v1) {
        later_stages(e2, e3, alpha, beta, v1);
        tema[i] = combine(v1, e2, e3);
        if constexpr (Dema) dema[i] = dema::combine(v1, e2);
        if constexpr (Ema) ema[i] = v1;
    });
    s.dema_state.ema1 = e1;
    s.dema_state.ema2 = e2;
    s.ema3 = e3;
}

}  // namespace

void cycle_tema(std::span<const double> run, State& state, std::span<double> tema_out, std::span<double> dema_out,
                std::span<double> ema_out, double alpha, double beta) {
    const std::size_t n = run.size();
    ensure(tema_out.size() >= n && (dema_out.empty() || dema_out.size() >= n) &&
               (ema_out.empty() || ema_out.size() >= n),
           "tema: output slice shorter than the run");
    const bool d = !dema_out.empty();
    const bool e = !ema_out.empty();
    if (d && e)
        cycle<true, true>(run.data(), n, state, tema_out.data(), dema_out.data(), ema_out.data(), alpha, beta);
    else if (d)
        cycle<true, false>(run.data(), n, state, tema_out.data(), dema_out.data(), nullptr, alpha, beta);
    else if (e)
        cycle<false, true>(run.data(), n, state, tema_out.data(), nullptr, ema_out.data(), alpha, beta);
    else
        cycle<false, false>(run.data(), n, state, tema_out.data(), nullptr, nullptr, alpha, beta);
}

State State::init_state(std::span<const double> real, std::uint64_t period, std::uint64_t k,
                        std::span<double> dema_out, std::span<double> ema_out) {
    const std::uint64_t n = real.size();
    ensure(period >= 1 && n >= dema::min_len(period) && k <= n && dema_out.size() <= n && ema_out.size() <= n,
           "tema: warm-up outside the series");
    const std::uint64_t start = 2 * period - 2;  // first DEMA position
    State s{dema::State::init_state(real, n - start, period, ema_out), 0.0};
    const auto [alpha, beta] = ema::multipliers_for(period);
    const std::uint64_t first_dema = n - dema_out.size();
    const std::uint64_t first_ema = n - ema_out.size();
    double e1 = s.dema_state.ema1;
    double e2 = s.dema_state.ema2;
    double e3 = 0.0;
    const std::uint64_t end = std::max<std::uint64_t>(start + 1, n - k);
    for (std::uint64_t i = start; i < end; ++i) {
        e1 = ema::step(e1, alpha, beta, real[i]);
        e2 = ema::step(e2, alpha, beta, e1);
        if (i >= first_dema) dema_out[i - first_dema] = dema::combine(e1, e2);
        if (i >= first_ema) ema_out[i - first_ema] = e1;
        // ema3 starts from ema2 at the first DEMA position.
        e3 = i == start ? e2 : ema::step(e3, alpha, beta, e2);
    }
    s.dema_state = {e1, e2};
    s.ema3 = e3;
    return s;
}

void Continuation::run(const double* x, std::size_t n, State& s, common::Outputs& out,
                       const std::array<double, 2>& m) {
    cycle_tema(std::span<const double>(x, n), s, out[0], out[1], out[2], m[0], m[1]);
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

    const std::uint64_t m = n - 3 * p + 3;
    common::Outputs outputs = common::allocate_outputs({m}, sel, {n - 2 * p + 2, n - p});
    State st = State::init_state(x, p, m, outputs[1], outputs[2]);
    const auto [alpha, beta] = ema::multipliers_for(p);
    // The steady phase covers the last m positions; DEMA's last m slots are
    // its own, EMA's too from period 2 on.
    const std::span<double> tema_out(outputs[0]);
    const std::span<double> dema_out =
        outputs[1].empty() ? std::span<double>() : std::span<double>(outputs[1]).last(m);
    if (p == 1) {
        // Period 1 steps the seed's own position once more; it has no EMA
        // slot, and EMA slot i - 1 holds position i from there on.
        const std::span<double> ema_out = outputs[2].empty() ? std::span<double>() : std::span<double>(outputs[2]);
        cycle_tema(x.first(1), st, tema_out.first(1), dema_out.empty() ? dema_out : dema_out.first(1), {}, alpha,
                   beta);
        cycle_tema(x.subspan(1), st, tema_out.subspan(1), dema_out.empty() ? dema_out : dema_out.subspan(1), ema_out,
                   alpha, beta);
    } else {
        const std::span<double> ema_out =
            outputs[2].empty() ? std::span<double>() : std::span<double>(outputs[2]).last(m);
        cycle_tema(x.subspan(3 * p - 3), st, tema_out, dema_out, ema_out, alpha, beta);
    }
    return std::pair{std::move(outputs), IndicatorState{st, {alpha, beta}}};
}

}  // namespace kelvox::indicators::tema
