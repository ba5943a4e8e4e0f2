/*
 * Outputs the difference between a short and a long smoothing of the accumulation/distribution
 * line, optionally with each smoothing and the line itself. init_state runs the bars before the
 * first output and fills the short and line outputs for those bars. cycle_adosc then steps every
 * later bar through one of eight loop instances, picked by which optional outputs are wanted.
 * indicator chains the two on a fresh series, and batch_indicator continues from the saved line,
 * smoothings and multipliers.
 */
#include "indicators/adosc/adosc.hpp"

#include "core/internal_error.hpp"
#include "kernels/ad_line.hpp"

namespace kelvox::indicators::adosc {

State State::init_state(common::Slice high, common::Slice low, common::Slice close, common::Slice volume,
                        std::uint64_t short_period, std::uint64_t long_period, std::span<double> short_out,
                        std::span<double> ad_out) {
    ensure(long_period >= 1, "adosc: warm-up without a long period");
    // With no warm-up bars, this returns an all-zero state and writes no output.
    if (long_period == 1) return State{};
    const std::size_t n = high.size();
    ensure(low.size() >= n && close.size() >= n && volume.size() >= n, "adosc: warm-up series of unequal length");
    ensure(n >= long_period - 1, "adosc: warm-up longer than the series");
    ensure(short_out.size() <= n && ad_out.size() <= n, "adosc: warm-up output longer than the series");
    const Multipliers m = multipliers_for(short_period, long_period);
    // Outputs are aligned to the series' end, so each output starts at bar n minus its size.
    // Example: with n 10 and short period 3, short_out holds 7 values and starts at bar 3, while
    // ad_out holds 10 values and starts at bar 0.
    const std::size_t short_from = n - short_out.size(), ad_from = n - ad_out.size();
    double ad = kernels::ad_line::step(0.0, high[0], low[0], close[0], volume[0]);
    // The first bar's line seeds both smoothings, so bar 0 adds no smoothing step.
    double s = ad, g = ad;
    for (std::size_t i = 0;;) {
        if (!short_out.empty() && i >= short_from) short_out[i - short_from] = s;
        if (!ad_out.empty() && i >= ad_from) ad_out[i - ad_from] = ad;
        // With long period 5, bars 0 to 3 are written and the loop stops once i reaches 4. The
        // state is then the one after bar 3, and bar 4 is cycle's first bar.
        if (++i >= long_period - 1) break;
        ad = kernels::ad_line::step(ad, high[i], low[i], close[i], volume[i]);
        smooth(s, g, ad, m[0][0], m[0][1], m[1][0], m[1][1]);
    }
    return State{ad, s, g};
}

namespace {
// One loop per selection of optional outputs, so the plain one writes adosc
// alone. The line waits on one fused multiply-add per bar and each average
// on its own; the weights of later bars fill the gaps. (Fetching the four
// inputs ahead, as AD's loop does, measured slower here.)
template <bool Short, bool Long, bool Ad>
[[gnu::noinline]] State cycle(const double* high, const double* low, const double* close, const double* volume,
                              std::size_t m, double a_s, double b_s, double a_l, double b_l, State st, double* out,
                              double* short_out, double* long_out, double* ad_out) {
    double ad = st.ad, s = st.short_ema, g = st.long_ema;
    for (std::size_t i = 0; i < m; ++i) {
        ad = kernels::ad_line::step(ad, high[i], low[i], close[i], volume[i]);
        smooth(s, g, ad, a_s, b_s, a_l, b_l);
        out[i] = s - g;
        if constexpr (Short) short_out[i] = s;
        if constexpr (Long) long_out[i] = g;
        if constexpr (Ad) ad_out[i] = ad;
    }
    return State{ad, s, g};
}

using CycleFn = State (*)(const double*, const double*, const double*, const double*, std::size_t, double, double,
                          double, double, State, double*, double*, double*, double*);

template <int Mask>
constexpr CycleFn cycle_for() {
    // Bit 0 selects the short output, bit 1 the long output and bit 2 the line; mask 5 writes
    // short and line.
    return &cycle<(Mask & 1) != 0, (Mask & 2) != 0, (Mask & 4) != 0>;
}
// The table is indexed by the mask, so entry k must hold cycle_for<k>.
constexpr CycleFn cycles[8] = {cycle_for<0>(), cycle_for<1>(), cycle_for<2>(), cycle_for<3>(),
                               cycle_for<4>(), cycle_for<5>(), cycle_for<6>(), cycle_for<7>()};
}  // namespace

void cycle_adosc(const double* high, const double* low, const double* close, const double* volume, std::size_t m,
                 const Multipliers& mult, State& st, double* adosc, double* short_out, double* long_out,
                 double* ad_out) {
    // No bars leave the state untouched.
    if (m == 0) return;
    const int mask = (short_out ? 1 : 0) | (long_out ? 2 : 0) | (ad_out ? 4 : 0);
    // The loop returns the state after the last bar, which replaces st.
    st = cycles[mask](high, low, close, volume, m, mult[0][0], mult[0][1], mult[1][0], mult[1][1], st, adosc,
                      short_out, long_out, ad_out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    // adosc is always allocated; short, long and ad are allocated only when selected.
    common::Outputs o = common::allocate_outputs({k}, sel, {k, k, k});
    auto at = [&](std::size_t i) { return o[i].empty() ? nullptr : o[i].data(); };
    cycle_adosc(inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), k, multipliers, state,
                o[0].data(), at(1), at(2), at(3));
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t s = checked->short_period, l = checked->long_period;
    const std::size_t n = inputs[0].size();
    // Sizes for n 10, long 5 and short 3: adosc 6, short 7, long 6 and ad 10.
    common::Outputs o = common::allocate_outputs({n - l + 1}, sel, {n - s, n - l + 1, n});
    IndicatorState r;
    // The multipliers are saved with the state so that batch_indicator continues with the same
    // factors.
    r.multipliers = multipliers_for(checked.value());
    r.state = State::init_state(inputs[0], inputs[1], inputs[2], inputs[3], s, l, o[1], o[3]);
    const std::size_t from = l - 1;
    // Stepping starts at bar l - 1, giving n - l + 1 bars to match adosc. The short output is
    // offset by from - s because init_state filled its first slots, and the line output by from
    // for the same reason.
    cycle_adosc(inputs[0].data() + from, inputs[1].data() + from, inputs[2].data() + from, inputs[3].data() + from,
                n - from, r.multipliers, r.state, o[0].data(), o[1].empty() ? nullptr : o[1].data() + (from - s),
                o[2].empty() ? nullptr : o[2].data(), o[3].empty() ? nullptr : o[3].data() + from);
    return std::pair{std::move(o), r};
}

}  // namespace kelvox::indicators::adosc
