/*
 * Computes Kaufman's adaptive moving average for one series and continues it on later data.
 * indicator validates the period and seeds State from the first period + 1 values, which also
 * writes the first output, then lets advance write the rest. IndicatorState keeps a copy of the
 * last period + 1 inputs with that State. batch_indicator hands the stored window and the new
 * values to lag_window::advance, which gives advance history followed by new values, so S carries
 * on without being summed again.
 */
#include "indicators/kama/kama.hpp"

#include "core/internal_error.hpp"
#include "kernels/lag_window.hpp"

namespace kelvox::indicators::kama {

namespace eff = kernels::efficiency;

State State::init_state(common::Slice real, std::uint64_t period, std::span<double> kama_out,
                        std::span<double> ef_out) {
    ensure(period >= 1 && period < real.size(), "kama: seed needs period + 1 values");
    ensure(!kama_out.empty(), "kama: seed needs an output slot");
    const double sum = eff::window_sum(real.data(), period);
    // Net change over the whole window against S; e.g. with period 3 and inputs 10, 11, 12, 11.5
    // it is 1.5 / (1 + 1 + 0.5) = 0.6.
    const double er = eff::ratio(real[period] - real[0], sum);
    const double k = step(real[period - 1], er, real[period], span, slow);
    kama_out[0] = k;
    if (!ef_out.empty()) ef_out[0] = er;
    return State{k, sum};
}

// Leaf loops, one per selection: S and the average stay in registers.
template <bool Ef>
[[gnu::noinline]] static void run(const double* w, std::size_t n, std::size_t period, double span_, double slow_,
                                  State& st, double* kama, double* ef) {
    const double* in = w + period;  // in[j + 1] enters at step j, w[j + 1] - w[j] leaves
    double sum = st.sum, k = st.kama;
    for (std::size_t j = 0; j < n; ++j) {
        // Step j brings in x[period + j + 1]: the change ending there joins S and the change from
        // w[j] to w[j + 1] leaves, so S keeps covering the last period changes.
        sum = eff::slide(sum, in[j + 1], in[j], w[j + 1], w[j]);
        // The net change runs from w[j + 1], the oldest value still inside the window, to the new
        // value.
        const double er = eff::ratio(in[j + 1] - w[j + 1], sum);
        k = step(k, er, in[j + 1], span_, slow_);
        kama[j] = k;
        if constexpr (Ef) ef[j] = er;
    }
    st = State{k, sum};
}

void advance(const double* w, std::size_t n, std::size_t period, double span_, double slow_, State& st, double* kama,
             double* ef) {
    // Choosing the instantiation here keeps the ef test out of the loop.
    if (ef)
        run<true>(w, n, period, span_, slow_, st, kama, ef);
    else
        run<false>(w, n, period, span_, slow_, st, kama, ef);
}

IndicatorState IndicatorState::create(common::Slice real, std::uint64_t period, double fast_, double slow_,
                                      State state) {
    return IndicatorState{kernels::lag_window::tail<1>(real, period), period, {fast_, slow_}, state};
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = kernels::lag_window::validate<1>(real, "real", period)) return v;
    // The smoothing constants are fixed, not options.
    if (auto v = json::state_check::check_value(multipliers.first, "multipliers[0]", fast)) return v;
    return json::state_check::check_value(multipliers.second, "multipliers[1]", slow);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const bool with_ef = wants_ef(sel);
    // Smoothing uses the stored multipliers; for any state that validates, their difference equals
    // span.
    const double span_ = multipliers.first - multipliers.second, slow_ = multipliers.second;
    return kernels::lag_window::advance<1>(real, period, inputs[0], [&](const double* c, std::size_t m) {
        common::Outputs outputs = common::allocate_outputs({m}, sel, {m});
        advance(c, m, period, span_, slow_, state, outputs[0].data(), with_ef ? outputs[1].data() : nullptr);
        return outputs;
    });
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice x = inputs[0];
    const std::size_t m = x.size() - p;
    const bool with_ef = wants_ef(sel);
    common::Outputs outputs = common::allocate_outputs({m}, sel, {m});
    double* ef = with_ef ? outputs[1].data() : nullptr;
    State st = State::init_state(x, p, std::span<double>(outputs[0].data(), m),
                                 with_ef ? std::span<double>(ef, m) : std::span<double>());
    // advance reads from x[0] as its window, so its step 0 is input p + 1; e.g. n = 10, p = 5
    // gives m = 5, the seed filling output 0 and advance outputs 1 to 4.
    advance(x.data(), m - 1, p, span, slow, st, outputs[0].data() + 1, with_ef ? ef + 1 : nullptr);
    return std::pair{std::move(outputs), IndicatorState::create(x, p, fast, slow, st)};
}

}  // namespace kelvox::indicators::kama
