/*
 * Computes the Hull moving average. Two running weighted sums over the full period and over period
 * / 2 give a difference value for each bar. These differences pass through a ring of
 * root_length(period) values, kept as a running plain sum and a running weighted sum. init_state
 * steps the first root_length bars to fill the ring, without output. advance then produces one
 * output per later bar, from either the original series or, in batch calls, from the stored last
 * period inputs followed by the new ones. validate and check_windows refuse a restored state whose
 * windows or constants do not match its period.
 */
#include "indicators/hma/hma.hpp"

#include <cmath>

#include "core/internal_error.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::hma {

std::uint64_t root_length(std::uint64_t period) {
    // sqrt of at most 2^64 is at most 2^32: the conversion back is exact and in range.
    return static_cast<std::uint64_t>(std::sqrt(static_cast<double>(period)));
}

Multipliers multipliers_for(std::uint64_t period) {
    const double s = static_cast<double>(root_length(period));
    // The root weights sum to s(s + 1) / 2, so s = 4 gives root_total 10.
    return {s, ((s + 1.0) * s) * 0.5, wma::multipliers_for(period), wma::multipliers_for(period / 2)};
}

std::pair<std::uint64_t, State> State::init_state(std::span<const double> data, std::uint64_t period) {
    const std::uint64_t s = root_length(period);
    const std::uint64_t h = period / 2;
    // The s <= data.size() test comes first, so data.size() - s cannot wrap. Together the two
    // tests require period + s values.
    ensure(period >= 1 && s <= data.size() && period <= data.size() - s, "hma: series shorter than the warm-up");
    const Multipliers m = multipliers_for(period);
    const double* x = data.data();

    State st;
    st.state1 = wma::State::init_state(data.first(period));
    // The half window starts out as the last h values of the first period values.
    st.state2 = wma::State::init_state(data.subspan(period - h, h));
    st.prev_diff = Buffer<double>(s);
    for (std::uint64_t k = 0; k < s; ++k) {
        const std::uint64_t t = period + k;
        // The weighted sums are advanced before the plain sums, because each weighted update
        // subtracts the sum of the window that is just ending.
        st.state2.advance_weighted(x[t], m.half.top_weight);
        st.state1.advance_weighted(x[t], m.full.top_weight);
        const double d = difference(st.state2.weighted_sum, st.state1.weighted_sum, m);
        st.prev_diff.push(d);
        st.sumsqrt = st.sumsqrt + d;
        const double sd = d * m.root;
        // weighted_sumsqrt holds the window's weighted sum with every weight reduced by one.
        // Adding root * d and subtracting the new plain sum keeps it in that form.
        st.weighted_sumsqrt = (st.weighted_sumsqrt + sd) - st.sumsqrt;
        st.state1.advance_sum(x[t], x[k]);
        st.state2.advance_sum(x[t], x[t - h]);
    }
    // The ring is full: the slot at its write position holds the oldest,
    // which the newest s - 1 leave out.
    st.sumsqrt = st.sumsqrt - st.prev_diff.next_out();
    // For period 16, 20 bars are used up, so the first output belongs to bar 20.
    return {period + s, std::move(st)};
}

// A leaf function whose running values are locals, kept in registers.
[[gnu::noinline]] void advance(State& st, const Multipliers& m, const double* x, std::size_t count,
                               std::uint64_t period, std::uint64_t period2, double* out) {
    Buffer<double>& ring = st.prev_diff;
    // This guards a restored ring before the loop indexes vals directly without further checks.
    ensure(ring.capacity >= 1 && ring.index < ring.capacity && ring.vals.size() == ring.capacity,
           "hma: difference ring outside its slots");
    double* vals = ring.vals.data();
    const std::uint64_t cap = ring.capacity;
    std::uint64_t index = ring.index, prev = ring.prev_idx;
    double sum1 = st.state1.sum, wsum1 = st.state1.weighted_sum;
    double sum2 = st.state2.sum, wsum2 = st.state2.weighted_sum;
    double wss = st.weighted_sumsqrt, ss = st.sumsqrt;
    // The value entering the windows lies period bars after the one leaving the full window, and
    // period2 bars after the one leaving the half window.
    const double* enter = x + period;
    const double* half_leave = x + (period - period2);
    for (std::size_t i = 0; i < count; ++i) {
        const double xn = enter[i];
        wsum1 = (wsum1 - sum1) + xn * m.full.top_weight;
        wsum2 = (wsum2 - sum2) + xn * m.half.top_weight;
        sum1 = sum1 + (xn - x[i]);
        sum2 = sum2 + (xn - half_leave[i]);
        const double d = difference(wsum2, wsum1, m);
        vals[index] = d;
        prev = index;
        // After the write, index wraps to the next slot, which holds the oldest difference that is
        // about to leave.
        index = index + 1 == cap ? 0 : index + 1;
        const double old = vals[index];
        const double sd = d * m.root;
        const double acc = wss + sd;
        // acc is the full weighted window with d at top weight root, and dividing by root_total
        // turns it into the average.
        out[i] = acc / m.root_total;
        const double t = ss + d;
        wss = acc - t;
        // ss goes back to covering the newest root - 1 differences, matching the sum that
        // init_state leaves.
        ss = t - old;
    }
    ring.index = index;
    ring.prev_idx = prev;
    st.state1 = {sum1, wsum1};
    st.state2 = {sum2, wsum2};
    st.weighted_sumsqrt = wss;
    st.sumsqrt = ss;
}

IndicatorState IndicatorState::create(std::span<const double> data, State&& state, std::uint64_t period,
                                      std::uint64_t period2, const Multipliers& multipliers) {
    ensure(period <= data.size(), "hma: series shorter than the period");
    IndicatorState s;
    s.state = std::move(state);
    s.multipliers = multipliers;
    // Keeps the last period inputs, which the next batch call needs as the values leaving the
    // windows.
    s.real.assign(data.end() - static_cast<std::ptrdiff_t>(period), data.end());
    s.period = period;
    s.period2 = period2;
    return s;
}

json::state_check::Verdict IndicatorState::check_windows() const {
    if (auto r = json::state_check::check_at_least(period, "period", 2)) return r;
    if (auto r = json::state_check::check_equal(period2, "period2", period / 2)) return r;
    if (auto r = json::state_check::check_length(real.size(), "real", period)) return r;
    const Buffer<double>& ring = state.prev_diff;
    if (auto r = ring.validate(root_length(period))) return r;
    if (ring.count != ring.capacity)
        return ring_buffer::buffer::invalid_integer(ring.count, "count " + std::to_string(ring.capacity));
    return std::nullopt;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = check_windows()) return r;
    // Every constant is the period's, bit for bit.
    const Multipliers want = multipliers_for(period);
    const std::pair<double, double> values[] = {
        {multipliers.root, want.root},
        {multipliers.root_total, want.root_total},
        {multipliers.full.inv_period, want.full.inv_period},
        {multipliers.full.weight_total, want.full.weight_total},
        {multipliers.full.top_weight, want.full.top_weight},
        {multipliers.half.inv_period, want.half.inv_period},
        {multipliers.half.weight_total, want.half.weight_total},
        {multipliers.half.top_weight, want.half.top_weight}};
    static constexpr std::string_view names[] = {"multipliers[0]",    "multipliers[1]",    "multipliers[2][0]",
                                                 "multipliers[2][1]", "multipliers[2][2]", "multipliers[3][0]",
                                                 "multipliers[3][1]", "multipliers[3][2]"};
    for (std::size_t k = 0; k < 8; ++k)
        if (auto r = json::state_check::check_value(values[k].first, names[k], values[k].second)) return r;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    if (x.empty()) return IndicatorError::NotEnoughData;
    // A restored state with mismatched windows is refused before advance indexes into them.
    if (check_windows()) return IndicatorError::InvalidIndicatorState;

    const std::size_t k = x.size();
    common::Outputs out = common::allocate_outputs({k});
    // advance reads c[period + i] as the i-th new value, so c must carry period older values
    // before the new ones.
    real.slide(x, [&](const double* c) { advance(state, multipliers, c, k, period, period2, out[0].data()); });
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const std::uint64_t s = root_length(p);

    const common::Slice x = inputs[0];
    const Multipliers m = multipliers_for(p);
    auto [next, st] = State::init_state(x, p);
    // init_state has checked that next <= x.size(). For example, period 16 with 30 values gives 10
    // outputs.
    const std::size_t count = x.size() - next;
    common::Outputs out = common::allocate_outputs({count});
    // The x pointer is moved forward by s so that x[i] is the value leaving the full window at bar
    // period + s + i.
    advance(st, m, x.data() + s, count, p, p / 2, out[0].data());
    return std::pair{std::move(out), IndicatorState::create(x, std::move(st), p, p / 2, m)};
}

}  // namespace kelvox::indicators::hma
