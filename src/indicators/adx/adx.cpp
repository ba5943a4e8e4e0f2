/*
 * Computes ADX on top of DI's per-bar walk, which hands each bar's directional sums, true-range
 * sum and true range to a callback. init_state runs DI's seed, then p - 1 DX bars through dx_bars,
 * and seeds ADX with the mean of those DX values. cycle_adx picks one of eight adx_bars copies
 * from which optional pointers are set. indicator runs the warm-up over the first 2p - 1 bars,
 * then cycle_adx over the rest at shifted output offsets; batch_indicator continues a stored
 * state.
 */
#include "indicators/adx/adx.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::adx {

namespace lp = kernels::lane_packs;

namespace {
// An unselected output is an empty vector and maps to null, the "not asked for" mark Targets uses;
// offset starts writing partway into the vector.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }

// DX's bars (the warm-up after DI's seed): dx, atr and tr where asked for;
// returns the sum of the DX values added to `sum`.
[[gnu::noinline]] di::State dx_bars(const double* high, const double* low, const double* close, std::size_t count,
                                    di::State st, double m, double h, Targets out, double& sum) {
    // `sum` arrives holding the seed's DX; the total is kept locally and written back once after
    // the walk.
    double total = sum;
    // atr is written as h * a, that is (1 - m) times the updated true-range sum.
    st = di::bars(high, low, close, count, st, m, [&](std::size_t i, lp::Pack<2> sums, double a, double tr) {
        const double dx = kernels::directional::index(sums[0], sums[1]);
        if (out.dx) out.dx[i] = dx;
        if (out.atr) out.atr[i] = h * a;
        if (out.tr) out.tr[i] = tr;
        total += dx;
    });
    sum = total;
    return st;
}

// The steady-state loop, one copy per selection of the optional outputs.
template <bool Dx, bool Atr, bool Tr>
[[gnu::noinline]] State adx_bars(const double* high, const double* low, const double* close, std::size_t count,
                                 State st, double m, double h, Targets out) {
    double adx = st.adx;
    st.dx_state = di::bars(high, low, close, count, st.dx_state, m,
                           [&](std::size_t i, lp::Pack<2> sums, double a, double tr) {
                               const double dx = kernels::directional::index(sums[0], sums[1]);
                               // Wilder's step for every bar after the seed; the result also feeds
                               // the next bar.
                               adx = smooth(adx, m, h, dx);
                               out.adx[i] = adx;
                               // Compile-time branches keep null tests out of the loop; cycle_adx
                               // instantiates each flag true only for a non-null pointer.
                               if constexpr (Dx) out.dx[i] = dx;
                               if constexpr (Atr) out.atr[i] = h * a;
                               if constexpr (Tr) out.tr[i] = tr;
                           });
    st.adx = adx;
    return st;
}
}  // namespace

State State::init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                        const Targets& out, std::size_t tr_len) {
    // 2p - 1 bars cover bars 0 .. 2p - 2, the whole warm-up.
    ensure(period >= 1 && high.size() >= 2 * period - 1 && low.size() == high.size() && close.size() == high.size(),
           "adx: warm-up without its bars");
    const atr::Multipliers m = atr::multipliers_for(period);
    State s;
    s.dx_state = di::State::init_state(high, low, close, period,
                                       out.tr ? std::span<double>(out.tr, tr_len) : std::span<double>());
    // The first DX, from the seed's sums at bar p - 1, counts as one of the p values averaged
    // below.
    double sum = kernels::directional::index(s.dx_state.di_state.dmup, s.dx_state.di_state.dmdown);
    const std::size_t p = period;
    // Bars p .. 2p - 2 (p - 1 bars): dx and atr land at index 0 for bar p; tr moves on by p - 1
    // since the seed already wrote bars 1 .. p - 1. Example p = 3: DX bars 3 and 4, tr indices 2
    // and 3.
    s.dx_state = dx_bars(high.data() + p, low.data() + p, close.data() + p, p - 1, s.dx_state, m[0], m[1],
                         Targets{nullptr, out.dx, out.atr, out.tr ? out.tr + (p - 1) : nullptr}, sum);
    // Mean of p DX values; with p = 1 no DX steps run and adx is the seed's DX.
    s.adx = sum / static_cast<double>(period);
    return s;
}

State cycle_adx(const double* high, const double* low, const double* close, std::size_t count, State st,
                const atr::Multipliers& m, const Targets& out) {
    // No bars leaves the state as it was.
    if (count == 0) return st;
    const bool dx = out.dx, atr = out.atr, tr = out.tr;
    const auto run = [&]<bool D, bool A, bool T>() {
        return adx_bars<D, A, T>(high, low, close, count, st, m[0], m[1], out);
    };
    // Eight combinations of the three optional outputs, each mapped to its own copy of the loop.
    if (dx) {
        if (atr) return tr ? run.operator()<true, true, true>() : run.operator()<true, true, false>();
        return tr ? run.operator()<true, false, true>() : run.operator()<true, false, false>();
    }
    if (atr) return tr ? run.operator()<false, true, true>() : run.operator()<false, true, false>();
    return tr ? run.operator()<false, false, true>() : run.operator()<false, false, false>();
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    // Minimum length 1: empty input is NotEnoughData and returns before `state` is touched.
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t k = inputs[0].size();
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k, k});
    // The state is replaced only here, after the inputs passed, using the stored multipliers.
    state = cycle_adx(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, state, multipliers,
                      Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(outputs[2]),
                              data_or_null(outputs[3])});
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // The first failing check returns its error; past it n >= 2p holds, so the sizes below cannot
    // wrap.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    const std::size_t n = high.size();
    // Example n = 40, p = 14: adx 13 values (bars 27 .. 39), dx and atr 26 (from bar 14), tr 39
    // (from bar 1).
    common::Outputs outputs = common::allocate_outputs({n - 2 * p + 1}, sel, {n - p, n - p, n - 1});
    common::Vec &dx = outputs[1], &atr = outputs[2], &tr = outputs[3];

    IndicatorState s;
    s.multipliers = atr::multipliers_for(p);
    s.state = State::init_state(high, low, close, p, Targets{nullptr, data_or_null(dx), data_or_null(atr),
                                                             data_or_null(tr)},
                                tr.size());
    // Bar 2p - 1 is the first with an ADX value.
    const std::size_t start = 2 * p - 1;
    // The warm-up wrote p - 1 dx and atr values and 2p - 2 true ranges, so writing resumes there;
    // for p = 14 that is index 13 and 26, adx at 0.
    s.state = cycle_adx(high.data() + start, low.data() + start, close.data() + start, n - start, s.state,
                        s.multipliers,
                        Targets{outputs[0].data(), data_or_null(dx, p - 1), data_or_null(atr, p - 1),
                                data_or_null(tr, start - 1)});
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::adx
