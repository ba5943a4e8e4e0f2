/*
 * Computes the supertrend of high, low and close series and continues it from saved state.
 * State::init_state seeds the Wilder ATR and settles the line on bar period - 1 against zeros.
 * series then runs the bar loop over the remaining bars, and batch_indicator runs the same loop on
 * new bars. ATR, previous close, line, both bands and trend all live in State between calls, and
 * the optional ATR, true range and median outputs are written only where their buffers exist.
 */
#include "indicators/supertrend/supertrend.hpp"

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"
#include "kernels/true_range.hpp"

namespace kelvox::indicators::supertrend {

namespace {

// An empty vector is an unselected output; the null pointer tells the loop to skip it.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }

// Steps 5 to 7 of the per-bar rule: the trend against the previous line, the
// bands tightened, the line.
inline void settle(State& s, double close, double upper, double lower) {
    // A close equal to the line, or NaN on either side, keeps the trend as it was.
    if (close > s.prev_st)
        s.trend = true;
    else if (close < s.prev_st)
        s.trend = false;
    const double lb = kernels::lane_packs::max_num(s.prev_lb, lower);
    const double ub = kernels::lane_packs::min_num(s.prev_ub, upper);
    // Only the band on the trend's side keeps its tightened value; the other restarts from this
    // bar's raw band.
    if (s.trend) {
        s.prev_st = lb;
        s.prev_lb = lb;
        s.prev_ub = upper;
    } else {
        s.prev_st = ub;
        s.prev_ub = ub;
        s.prev_lb = lower;
    }
}

// The bar loop, one copy with and one without the optional outputs. The
// rule's selects (the trend, the tightened bands, the line) run as compares
// and blends on lane 0 of a pair: as branches they follow the prices and
// mispredict often.
template <bool Optional, class Range>
[[gnu::noinline]] State bars(const double* high, const double* low, const double* close, std::size_t count, State st,
                             double step, double m, double h, Targets out) {
    using P = kernels::lane_packs::Pack<2>;
    using Mask = decltype(P{} > P{});
    const auto pair = [](double x) { return P{x, x}; };
    double a = st.atr_state.atr, pc = st.atr_state.prev_close;
    P line = pair(st.prev_st), ub = pair(st.prev_ub), lb = pair(st.prev_lb);
    // Comparing two zero packs gives an all-ones mask for an up trend and an all-zeros mask for a
    // down trend.
    Mask up = st.trend ? (P{} == P{}) : (P{} != P{});
    for (std::size_t i = 0; i < count; ++i) {
        const double tr = Range{}(high[i], low[i], pc);
        a = atr::wilder_step(a, m, h, tr);
        const double hl2 = (high[i] + low[i]) * 0.5;
        const double band = step * a;
        // The previous close moves on only after this bar's true range has used it.
        pc = close[i];
        const P c = pair(close[i]), upper = pair(hl2 + band), lower = pair(hl2 - band);
        // Up above the line, down below it, else as before (NaN included).
        up = (c > line) | (~(c < line) & up);
        // maxNum(prev_lb, lower) and minNum(prev_ub, upper).
        const P lb2 = ((lower > lb) | (lb != lb)) ? lower : lb;
        const P ub2 = ((upper < ub) | (ub != ub)) ? upper : ub;
        // These are the same selections as in settle, done as blends; only lane 0 is read back.
        line = up ? lb2 : ub2;
        lb = up ? lb2 : lower;
        ub = up ? upper : ub2;
        out.line[i] = line[0];
        if constexpr (Optional) {
            if (out.atr) out.atr[i] = a;
            if (out.tr) out.tr[i] = tr;
            if (out.med) out.med[i] = hl2;
        }
    }
    st.atr_state = atr::State{a, pc};
    st.prev_st = line[0];
    st.prev_ub = ub[0];
    st.prev_lb = lb[0];
    st.trend = up[0] != 0;
    return st;
}

}  // namespace

State State::init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                        std::span<double> tr_out, double step, std::span<double> med_out) {
    ensure(period >= 1 && high.size() >= period && low.size() >= period && close.size() >= period,
           "supertrend: seed without its bars");
    ensure(med_out.empty() || med_out.size() >= period, "supertrend: median-price output shorter than the seed");
    State s;
    s.atr_state = atr::State::init_state(high, low, close, period, tr_out, false);
    const std::size_t last = period - 1;
    // med_out holds one value per bar from bar 0; the last seed bar's value is written after
    // settle.
    if (!med_out.empty())
        for (std::size_t i = 0; i < last; ++i) med_out[i] = (high[i] + low[i]) * 0.5;
    const double hl2 = (high[last] + low[last]) * 0.5;
    const double band = step * s.atr_state.atr;
    const double upper = hl2 + band, lower = hl2 - band;
    // Against a previous line and bands of 0.0 and a down trend.
    s.prev_st = s.prev_ub = s.prev_lb = 0.0;
    s.trend = false;
    // Example: hl2 10, band 3 and close 10, which is above the zero line, give an up trend. The
    // line becomes lb = max(0, 7) = 7, with 13 as the upper band.
    settle(s, close[last], upper, lower);
    if (!med_out.empty()) med_out[last] = hl2;
    return s;
}

namespace {
// The lanes' true range: max(high, pc) - min(low, pc), NaN-ignoring.
struct LaneRange {
    double operator()(double high, double low, double pc) const {
        return kernels::true_range::by_extremes(high, low, pc);
    }
};

template <class Range>
State cycle_with(const double* high, const double* low, const double* close, std::size_t count, State st,
                 double step, const atr::Multipliers& m, const Targets& out) {
    // With no bars the state comes back unchanged and the loop is not entered.
    if (count == 0) return st;
    // The copy with optional writes runs only when at least one optional buffer was allocated.
    if (out.atr || out.tr || out.med) return bars<true, Range>(high, low, close, count, st, step, m[0], m[1], out);
    return bars<false, Range>(high, low, close, count, st, step, m[0], m[1], out);
}

template <class Range>
std::pair<common::Outputs, IndicatorState> series(const common::Inputs<3>& inputs, const Options::Params& o,
                                                  common::OptionalOutputs sel) {
    const std::uint64_t p = o.period;
    const double step = o.value;
    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    const std::size_t n = high.size();
    ensure(p >= 1 && p < n && low.size() == n && close.size() == n, "supertrend: series shorter than the period");
    // Line and ATR start at bar p (n - p values). True range index j is bar j + 1 (n - 1 values),
    // and the median price starts at bar 0 (n values).
    common::Outputs outputs = common::allocate_outputs({n - p}, sel, {n - p, n - 1, n});
    common::Vec &tr = outputs[2], &med = outputs[3];

    IndicatorState s;
    s.state = State::init_state(high, low, close, p, std::span<double>(tr.data(), tr.size()), step,
                                std::span<double>(med.data(), med.size()));
    s.multipliers = atr::multipliers_for(p);
    s.step = step;
    // The loop writes true ranges from index p - 1, which is bar p, and median prices from index
    // p; the lower indices belong to the seed. Example: n = 10 and p = 3 give 7 line values, 9
    // true ranges and 10 median prices.
    s.state = cycle_with<Range>(high.data() + p, low.data() + p, close.data() + p, n - p, s.state, step,
                                s.multipliers,
                                Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(tr, p - 1),
                                        data_or_null(med, p)});
    return std::pair{std::move(outputs), std::move(s)};
}
}  // namespace

State cycle_calc(const double* high, const double* low, const double* close, std::size_t count, State st,
                 double step, const atr::Multipliers& m, const Targets& out) {
    // The continuation path always uses atr::SingleRange.
    return cycle_with<atr::SingleRange>(high, low, close, count, st, step, m, out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t k = inputs[0].size();
    if (k == 0) return IndicatorError::NotEnoughData;
    // Both checks run before allocation, so a rejected call leaves the state unchanged; every
    // output here is k long, one value per new bar.
    if (inputs[1].size() != k || inputs[2].size() != k) return IndicatorError::InvalidInputs;
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k, k});
    state = cycle_calc(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, state, step, multipliers,
                       Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(outputs[2]),
                               data_or_null(outputs[3])});
    return outputs;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Options::Params& o,
                                                   common::OptionalOutputs sel, bool lane_range) {
    // lane_range makes the bar loop use kernels::true_range::by_extremes instead of
    // atr::SingleRange; the seed goes through atr::State::init_state either way.
    return lane_range ? series<LaneRange>(inputs, o, sel) : series<atr::SingleRange>(inputs, o, sel);
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // The options are checked first, then compute runs with lane_range at its declared default.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p, sel); });
}

}  // namespace kelvox::indicators::supertrend
