/*
 * Computes TRIX on one series. init_state runs the warm-up and one full TEMA step at input 3p - 3,
 * and cycle_trix then advances the three chained EMAs over the rest, writing one rate per input
 * plus each selected TEMA, DEMA or EMA value. indicator allocates the outputs, seeds the state and
 * runs the steady loop from input 3p - 2. Continuation::run resumes the same loop from a stored
 * state. cycle_trix picks one of eight template instances from which output pointers are non-null,
 * so the loop itself tests nothing per value.
 */
#include "indicators/trix/trix.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::trix {

tema::State init_state(std::span<const double> values, std::uint64_t period, std::span<double> tema_out,
                       std::span<double> dema_out, std::span<double> ema_out) {
    const std::uint64_t n = values.size();
    // min_len(period) is 3p - 1, so both the warm-up's last input 3p - 3 and the first steady
    // input 3p - 2 lie inside the series.
    ensure(period >= 1 && n >= min_len(period), "trix: warm-up outside the series");
    const std::uint64_t last = 3 * period - 3;  // the warm-up's last input
    tema::State st = tema::State::init_state(values, period, n - last, dema_out, ema_out);
    const auto [alpha, beta] = ema::multipliers_for(period);
    // One full step at input 3p - 3, with the first TEMA value.
    const auto slot = [](std::span<double> out, std::uint64_t first) {
        // Gives the one element at index first, or an empty span when that output is not selected
        // or the index falls past its end.
        return out.empty() || first >= out.size() ? std::span<double>() : out.subspan(first, 1);
    };
    double tema_value = 0.0;  // the TEMA step always writes its value
    // With TEMA unselected, the step's first TEMA value goes into this local and is discarded.
    const std::span<double> tema_slot = tema_out.empty() ? std::span<double>(&tema_value, 1) : tema_out.first(1);
    // For period 1, 2p - 3 would wrap in unsigned arithmetic, so the EMA slot is passed empty.
    tema::cycle_tema(values.subspan(last, 1), st, tema_slot, slot(dema_out, period - 1),
                     period >= 2 ? slot(ema_out, 2 * period - 3) : std::span<double>(), alpha, beta);
    return st;
}

namespace {
template <bool Tema, bool Dema, bool Ema>
void run(const double* x, std::size_t count, tema::State& st, double* trix_out, double* tema_out, double* dema_out,
         double* ema_out, double a, double b) {
    double e2 = st.dema_state.ema2, e3 = st.ema3;
    // The later stages and the outputs run one position behind the first
    // stage (ema::smooth_ahead): the same operations on the same values.
    const double e1 = ema::smooth_ahead(x, count, st.dema_state.ema1, a, b, [&](std::size_t i, double v1) {
        // ema3 before the step: the rate compares the new ema3 with it.
        const double prev = e3;
        tema::later_stages(e2, e3, a, b, v1);
        trix_out[i] = rate(e3, prev);
        if constexpr (Tema) tema_out[i] = tema::combine(v1, e2, e3);
        if constexpr (Dema) dema_out[i] = dema::combine(v1, e2);
        if constexpr (Ema) ema_out[i] = v1;
    });
    // Write the carried averages back so a later call continues from this point.
    st.dema_state = {e1, e2};
    st.ema3 = e3;
}
}  // namespace

// A leaf function: the three averages stay in registers through the loop.
[[gnu::noinline]] void cycle_trix(const double* x, std::size_t count, tema::State& st, double* trix_out,
                                  double* tema_out, double* dema_out, double* ema_out, double a, double b) {
    // Bit 4 stands for TEMA, 2 for DEMA and 1 for EMA. For example, TEMA and EMA selected give 4 |
    // 1 = 5, which runs run<true, false, true>.
    const int which = (tema_out ? 4 : 0) | (dema_out ? 2 : 0) | (ema_out ? 1 : 0);
    switch (which) {
        case 0: return run<false, false, false>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 1: return run<false, false, true>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 2: return run<false, true, false>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 3: return run<false, true, true>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 4: return run<true, false, false>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 5: return run<true, false, true>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        case 6: return run<true, true, false>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
        default: return run<true, true, true>(x, count, st, trix_out, tema_out, dema_out, ema_out, a, b);
    }
}

// An unselected (empty) output becomes null, which cycle_trix reads as not wanted.
static double* at_or_null(common::Vec& v, std::size_t first) { return v.empty() ? nullptr : v.data() + first; }

void Continuation::run(const double* x, std::size_t n, tema::State& s, common::Outputs& out,
                       const std::array<double, 2>& m) {
    cycle_trix(x, n, s, out[0].data(), at_or_null(out[1], 0), at_or_null(out[2], 0), at_or_null(out[3], 0), m[0],
               m[1]);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    // An option or length failure is returned before anything is allocated.
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];
    const std::uint64_t n = x.size();

    // Steady values run from input 3p - 2. For example, n = 20 and p = 5 give 20 - 13 = 7 TRIX
    // values.
    const std::size_t count = n - (3 * p - 2);
    // The optional lengths are TEMA n - 3p + 3, DEMA n - 2p + 2 and EMA n - p.
    common::Outputs out = common::allocate_outputs({count}, sel, {count + 1, n - (2 * p - 2), n - p});
    tema::State st = init_state(x, p, out[1], out[2], out[3]);
    const auto [alpha, beta] = ema::multipliers_for(p);
    // The offsets 1, p and 2p - 2 skip the slots init_state already filled: TEMA's first value,
    // DEMA's inputs 2p - 2 through 3p - 3, and EMA's inputs p through 3p - 3.
    cycle_trix(x.data() + (3 * p - 2), count, st, out[0].data(), at_or_null(out[1], 1), at_or_null(out[2], p),
               at_or_null(out[3], 2 * p - 2), alpha, beta);
    return std::pair{std::move(out), IndicatorState{st, {alpha, beta}}};
}

}  // namespace kelvox::indicators::trix
