/*
 * Computes the commodity channel index from high, low and close. State::init_state pushes the
 * first 2p - 2 typical prices into the ring and writes the optional warm-up outputs; cycle then
 * runs each later bar through steps. steps keeps the running sum and the ring index in local
 * copies and stores them back at the end. The deviation sum is recomputed over the whole ring at
 * every bar, as one chain or as eight partial sums; with one chain, bars go four at a time so
 * their sums interleave. compute joins the warm-up and the steps, and batch_indicator continues
 * from a saved state.
 */
#include "indicators/cci/cci.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::cci {

// The two orders round differently, so indicator and batch_indicator both choose the count through
// rule_for(period) and sum in the same order.
double deviation_sum(const double* v, std::size_t n, double mean, unsigned partial_sums) {
    if (partial_sums == 8) {
        // q is n rounded down to a multiple of 8; for n = 61, q = 56 and the last 5 terms are
        // added after the accumulators.
        const std::size_t q = n - n % 8;
        double s[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (std::size_t k = 0; k < q; k += 8)
            for (std::size_t j = 0; j < 8; ++j) s[j] += std::fabs(v[k + j] - mean);
        double total = s[0] + s[1];
        for (std::size_t j = 2; j < 8; ++j) total += s[j];
        for (std::size_t k = q; k < n; ++k) total += std::fabs(v[k] - mean);
        return total;
    }
    // Any count other than 1 or 8 is an internal error.
    ensure(partial_sums == 1, "cci: deviation sum with an unknown number of partial sums");
    double total = 0.0;
    for (std::size_t k = 0; k < n; ++k) total += std::fabs(v[k] - mean);
    return total;
}

State State::init_state(const common::Inputs<3>& in, std::uint64_t p, std::span<double> sma, std::span<double> md,
                        std::span<double> tp) {
    ensure(p >= 1, "cci: warm-up needs a period of at least 1");
    State s;
    s.buffer = Ring(p);
    const std::size_t shortest = std::min({in[0].size(), in[1].size(), in[2].size()});
    // Period 1 has no warm-up bars (2p - 2 = 0), and a missing series leaves the new ring
    // unfilled.
    if (p == 1 || shortest == 0) return s;
    const std::size_t n = in[0].size();
    const double m = multiplier_for(p);
    // For p = 3 this is bars 0 .. 3: bars 0 to 2 fill the ring, and bar 3 is the first to replace
    // a price and give a mean and a deviation.
    const std::uint64_t bars = std::min<std::uint64_t>(shortest, 2 * p - 2);
    Ring& r = s.buffer;
    for (std::uint64_t i = 0; i < bars; ++i) {
        const double t = typical_price(in[0][i], in[1][i], in[2][i]);
        if (i < p) {
            r.push(t);
            s.sum = s.sum + t;
        } else {
            // The oldest price, read at r.index before push replaces it, so that the running sum
            // can drop it.
            const double old = r.vals[r.index];
            r.push(t);
            s.sum = s.sum + (t - old);
            const double mean = m * s.sum;
            // The warm-up always sums in one chain, whatever the rule.
            const double dev = m * deviation_sum(r.vals.data(), r.vals.size(), mean, 1);
            // The optional outputs hold the tail of the bars: entry j is bar n - size + j. For n =
            // 10 and sma of size 7, bar 3 goes to sma[0].
            if (!sma.empty() && i >= n - sma.size()) sma[i - (n - sma.size())] = mean;
            if (!md.empty() && i >= n - md.size()) md[i - (n - md.size())] = dev;
        }
        if (!tp.empty() && i >= n - tp.size()) tp[i - (n - tp.size())] = t;
    }
    return s;
}

namespace {

// One bar's value and its optional outputs.
template <bool Floored>
inline void finish_bar(std::size_t i, double t, double mean, double dev, double* out, const Optional& opt) {
    double value;
    if constexpr (Floored) {
        // A flat window gives a finite value, and md reports the floored deviation.
        dev = kernels::lane_packs::max_num(dev, md_floor);
        value = (t - mean) / (dev * 0.015);
    } else {
        // A zero deviation gives 0 instead of a division by zero.
        value = dev == 0.0 ? 0.0 : (t - mean) / (dev * 0.015);
    }
    out[i] = value;
    // The first skip bars write no mean and no deviation, but tp is written for every bar.
    if (i >= opt.skip) {
        if (opt.sma) opt.sma[i - opt.skip] = mean;
        if (opt.md) opt.md[i - opt.skip] = dev;
    }
    if (opt.tp) opt.tp[i] = t;
}

// Bars taken B at a time when the deviations are one running sum: the B
// sums run side by side over the slots (each bar's sum a chain of its own, in
// slot order, each slot's value as that bar sees it), so the chains hide
// each other's latency instead of waiting one after the other. Needs B
// distinct slots (cap >= B).
constexpr std::size_t block_bars = 4;

inline void block_of_bars(double* vals, std::uint64_t cap, std::uint64_t index, double& sum, const double* high,
                          const double* low, const double* close, double m, double (&t)[block_bars],
                          double (&mean)[block_bars], double (&acc)[block_bars]) {
    constexpr std::size_t B = block_bars;
    std::uint64_t slot[B];
    // Slots, sums and means come first, in bar order, so mean[b] counts bars 0 .. b of the block;
    // vals is not yet written, so vals[slot[b]] is still the price that leaves the window.
    for (std::size_t b = 0; b < B; ++b) {
        // Wraps at most once, since b < B <= cap.
        slot[b] = index + b < cap ? index + b : index + b - cap;
        t[b] = typical_price(high[b], low[b], close[b]);
        sum = sum + (t[b] - vals[slot[b]]);
        mean[b] = m * sum;
        acc[b] = 0.0;
    }
    auto plain = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t k = from; k < to; ++k)
            for (std::size_t b = 0; b < B; ++b) acc[b] += std::fabs(vals[k] - mean[b]);
    };
    // Slot k written by the block's bar `pos`: bars from `pos` on see its new value.
    auto written = [&](std::uint64_t k, std::size_t pos) {
        // Bar b sees t[pos] only if pos <= b; for pos = 2, bars 2 and 3 see the new price and bars
        // 0 and 1 the old one.
        for (std::size_t b = 0; b < B; ++b) acc[b] += std::fabs((b >= pos ? t[pos] : vals[k]) - mean[b]);
    };
    // Both branches visit the slots in ascending order, so each bar's chain adds its terms in the
    // same order as deviation_sum with one sum.
    if (index + B <= cap) {
        plain(0, index);
        for (std::size_t pos = 0; pos < B; ++pos) written(index + pos, pos);
        plain(index + B, cap);
    } else {
        const std::uint64_t wrapped = index + B - cap;  // written slots at the start
        // For cap = 5, index = 3: wrapped = 2, and slots 0 and 1 were written by bars 2 and 3.
        for (std::uint64_t k = 0; k < wrapped; ++k) written(k, static_cast<std::size_t>(cap - index + k));
        plain(wrapped, index);
        for (std::uint64_t k = index; k < cap; ++k) written(k, static_cast<std::size_t>(k - index));
    }
    // The ring is written only after every sum has read the old values.
    for (std::size_t b = 0; b < B; ++b) vals[slot[b]] = t[b];
}

template <bool Floored, unsigned Sums>
[[gnu::noinline]] void steps(double* vals, std::uint64_t cap, std::uint64_t& index_io, double& sum_io,
                             const double* high, const double* low, const double* close, std::size_t n, double* out,
                             const Optional& opt, double m) {
    // Working copies, stored back at the end so that the caller's state advances.
    std::uint64_t index = index_io;
    double sum = sum_io;
    std::size_t i = 0;
    if constexpr (Sums == 1) {
        // Blocks need four distinct slots; smaller rings, the eight-sum rule and the last n mod 4
        // bars go one bar at a time below.
        if (cap >= block_bars) {
            for (; i + block_bars <= n; i += block_bars) {
                double t[block_bars], mean[block_bars], acc[block_bars];
                block_of_bars(vals, cap, index, sum, high + i, low + i, close + i, m, t, mean, acc);
                // One wrap at most, as block_bars <= cap.
                index = index + block_bars < cap ? index + block_bars : index + block_bars - cap;
                for (std::size_t b = 0; b < block_bars; ++b) finish_bar<Floored>(i + b, t[b], mean[b], m * acc[b], out, opt);
            }
        }
    }
    for (; i < n; ++i) {
        const double t = typical_price(high[i], low[i], close[i]);
        const double old = vals[index];
        vals[index] = t;
        sum = sum + (t - old);
        // Once advanced, index points at the next oldest price.
        index = index + 1 == cap ? 0 : index + 1;
        const double mean = m * sum;
        // The deviation covers the whole ring after the write, so the window includes t.
        finish_bar<Floored>(i, t, mean, m * deviation_sum(vals, cap, mean, Sums), out, opt);
    }
    index_io = index;
    sum_io = sum;
}

}  // namespace

void cycle(State& s, const double* high, const double* low, const double* close, std::size_t n, double* out,
           const Optional& opt, double m, Rule rule) {
    // No bars leaves the state untouched.
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals.size() == r.capacity && r.index < r.capacity,
           "cci: ring unusable for the steady-state step");
    std::uint64_t index = r.index;
    auto run = [&](auto f) { f(r.vals.data(), r.capacity, index, s.sum, high, low, close, n, out, opt, m); };
    // The rule picks one of four instantiations, so the branches on floor and sum count are taken
    // once per call, not once per bar.
    if (rule.floored)
        rule.partial_sums == 8 ? run(steps<true, 8>) : run(steps<true, 1>);
    else
        rule.partial_sums == 8 ? run(steps<false, 8>) : run(steps<false, 1>);
    // prev_idx is the slot just written, one behind index; it wraps to the last slot.
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
}

json::state_check::Verdict IndicatorState::validate() const {
    const Ring& r = state.buffer;
    // Capacity is tested first, since the other checks use it.
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    // The steps take the period from the ring's capacity and the multiplier from the state, so
    // both must agree with period.
    if (auto v = json::state_check::check_equal(period, "period", r.capacity, "capacity")) return v;
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(period));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t c = inputs[0].size();
    if (c == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != c || inputs[2].size() != c) return IndicatorError::InvalidInputs;
    common::Outputs out = common::allocate_outputs({c}, sel, {c, c, c});
    // skip 0: every new bar gets a mean and a deviation.
    const Optional opt{out[1].empty() ? nullptr : out[1].data(), out[2].empty() ? nullptr : out[2].data(),
                       out[3].empty() ? nullptr : out[3].data(), 0};
    cycle(state, inputs[0].data(), inputs[1].data(), inputs[2].data(), c, out[0].data(), opt, multiplier,
          rule_for(period));
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Rule rule) {
    const std::size_t n = inputs[0].size();
    ensure(p >= 1 && n >= 2 * p - 1, "cci: length check let a short series through");
    // For n = 10, p = 3: six cci values, for bars 4 .. 9.
    const std::size_t steps = n - (2 * p - 2);
    common::Outputs out = common::allocate_outputs({steps}, sel, {n - p, n - p, n});
    IndicatorState st;
    st.state = State::init_state(inputs, p, out[1], out[2], out[3]);
    st.multiplier = multiplier_for(p);
    st.period = p;
    // The last `steps` values of each optional output; period 1's sma and md
    // are one shorter than the steps, so their first value is dropped.
    const std::size_t from = 2 * p - 2;
    const std::size_t skip = p == 1 ? 1 : 0;
    // The warm-up wrote the means of bars p .. 2p - 3, which are p - 2 values, so the steps
    // continue at that index; for p = 1 they start at 0 and skip step 0.
    const std::size_t mean_from = p == 1 ? 0 : p - 2;
    const Optional opt{out[1].empty() ? nullptr : out[1].data() + mean_from,
                       out[2].empty() ? nullptr : out[2].data() + mean_from,
                       out[3].empty() ? nullptr : out[3].data() + from, skip};
    cycle(st.state, inputs[0].data() + from, inputs[1].data() + from, inputs[2].data() + from, steps, out[0].data(),
          opt, st.multiplier, rule);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    // Uses the single-series rule; compute also takes other rules.
    return compute(inputs, p, sel, rule_for(p));
}

}  // namespace kelvox::indicators::cci
