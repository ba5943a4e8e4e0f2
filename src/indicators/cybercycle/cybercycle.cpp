/*
 * Implements the single-series cyber cycle. seed_warmup fills the price and smoothed-price rings
 * from the first six prices, then run_cycle steps the recursion one price at a time. indicator
 * seeds through init_state, which also writes the output for price 6, and then continues from
 * price 7; batch_indicator continues an existing state. State::after rebuilds the rings a finished
 * run leaves straight from the series, and check_multipliers accepts only an (m0, m1, m2) triple
 * that some alpha in (0, 1) produces.
 */
#include "indicators/cybercycle/cybercycle.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "core/internal_error.hpp"

namespace kelvox::indicators::cybercycle {

namespace {
// The first alpha in [from, 1) whose multiplier k is at most `bound`, or 1.0
// when there is none. Positive doubles order as their bit patterns, and each
// multiplier falls (never rises) as alpha rises.
double first_at_most(double from, std::size_t k, double bound) {
    // hi starts at 1.0, outside the range searched, so returning 1.0 means no alpha met the bound.
    std::uint64_t lo = std::bit_cast<std::uint64_t>(from), hi = std::bit_cast<std::uint64_t>(1.0);
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        // The test is false and then true as alpha rises, so lo settles on the first bit pattern
        // where it holds.
        if (multipliers_for(std::bit_cast<double>(mid))[k] <= bound)
            hi = mid;
        else
            lo = mid + 1;
    }
    return std::bit_cast<double>(lo);
}

// The price's second difference from the three newest prices.
inline double second_difference(double p0, double p1, double p2) { return ((p0 - (p1 + p1)) + p2) * 0.25; }

template <std::size_t N>
double age(const ring_buffer::fixed_single_buffer::FixedRingBuffer<double, N>& r, std::uint64_t k) {
    // Age 1 is the newest value in the ring, age 2 the one before it, and so on.
    return r.at_age(k);
}
}  // namespace

json::state_check::Verdict State::validate() const {
    if (auto v = price_buf.validate()) return v;
    return smooth_buf.validate();
}

json::state_check::Verdict check_multipliers(const Multipliers& m, std::string_view field) {
    const std::string name(field);
    // These are the two ends of the open interval (0, 1): the smallest positive double and the
    // largest double below one.
    const double smallest = std::numeric_limits<double>::denorm_min(), largest = std::nextafter(1.0, 0.0);
    // m1 inside the span the alphas make, then one of the values they take.
    const double lo = multipliers_for(largest)[1], hi = multipliers_for(smallest)[1];
    if (auto v = json::state_check::check_number_in(m[1], name + "[1]", lo, false, hi, false)) return v;
    // a is the first alpha whose m1 is at most the stored value; the next check requires it to be
    // exactly equal.
    const double a = first_at_most(smallest, 1, m[1]);
    if (auto v = json::state_check::check_value(m[1], name + "[1]", multipliers_for(a)[1])) return v;
    // The alphas from `a` on share m1 as long as it holds; among them the
    // candidate is the first whose m0 is not above the stored one.
    const double b = first_at_most(a, 0, m[0]);
    // If b left the run of equal m1, or none was found, a stays the candidate, and the m0 check
    // then decides.
    const double alpha = (b < 1.0 && multipliers_for(b)[1] == m[1]) ? b : a;
    const Multipliers want = multipliers_for(alpha);
    if (auto v = json::state_check::check_value(m[0], name + "[0]", want[0])) return v;
    return json::state_check::check_value(m[2], name + "[2]", want[2]);
}

State State::seed_warmup(common::Slice prices) {
    ensure(prices.size() >= warm_up_length, "cybercycle: index out of range: the warm-up needs 6 prices");
    State s;
    for (std::size_t i = 0; i < warm_up_length; ++i) {
        s.price_buf.push(prices[i]);
        // Prices 0 and 1 only fill the ring; the second difference needs three prices and the
        // smoothing needs four.
        if (i < 2) continue;
        if (i >= 3)
            s.smooth_buf.push(smooth(age(s.price_buf, 1), age(s.price_buf, 2), age(s.price_buf, 3), age(s.price_buf, 4)));
        // The shift runs at every bar from 2 onward, so only the differences at bars 4 and 5
        // survive as cycle_prev2 and cycle_prev.
        s.cycle_prev2 = s.cycle_prev;
        s.cycle_prev = second_difference(age(s.price_buf, 1), age(s.price_buf, 2), age(s.price_buf, 3));
    }
    return s;
}

State State::init_state(common::Slice prices, const Multipliers& m, double* cycle, double* trigger) {
    ensure(prices.size() > warm_up_length && cycle != nullptr, "cybercycle: index out of range: the warm-up needs 7 prices");
    State s = seed_warmup(prices);
    // This is a single step, for price 6, which writes output slot 0.
    run_cycle(prices.data() + warm_up_length, 1, s, m, cycle, trigger);
    return s;
}

State State::after(common::Slice prices, double cycle_prev, double cycle_prev2) {
    const std::size_t n = prices.size();
    ensure(n > warm_up_length, "cybercycle: a finished run has at least 7 prices");
    State s;
    s.price_buf.count = 4;
    s.smooth_buf.count = 3;
    // Every price moves the price ring by one slot from 0, and the smoothed ring gets one push per
    // price from bar 3 on; for example, n = 10 gives positions 2 and 1.
    s.price_buf.index = n % 4;
    s.smooth_buf.index = (n - 3) % 3;
    const double* x = prices.data();
    for (std::uint64_t k = 1; k <= 4; ++k) s.price_buf.vals[s.price_buf.slot_of_age(k)] = x[n - k];
    for (std::uint64_t k = 1; k <= 3; ++k) {
        const std::size_t e = n - k;  // the bar of the k-th newest smoothed price
        // Because n > 6, e - 3 is at least 1, so every read stays inside the series.
        s.smooth_buf.vals[s.smooth_buf.slot_of_age(k)] = smooth(x[e], x[e - 1], x[e - 2], x[e - 3]);
    }
    s.cycle_prev = cycle_prev;
    s.cycle_prev2 = cycle_prev2;
    return s;
}

void run_cycle(const double* prices, std::size_t n, State& st, const Multipliers& m, double* cycle, double* trigger) {
    if (n == 0) return;
    // validate returns a verdict that is set on a fault, hence the negation.
    ensure(!st.validate(), "cybercycle: ring positions outside their slots");
    for (std::size_t i = 0; i < n; ++i) {
        // Trigger takes cycle_prev before the update, so it is the previous cycle value.
        const double c = step(st.cycle_prev, st.cycle_prev2, st.advance(prices[i]), m[0], m[1], m[2]);
        cycle[i] = c;
        if (trigger) trigger[i] = st.cycle_prev;
        st.cycle_prev2 = st.cycle_prev;
        st.cycle_prev = c;
    }
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // Any non-empty length is accepted, because the state already holds the history.
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    common::Outputs o = common::allocate_outputs({n}, sel, {n});
    run_cycle(x.data(), n, state, multipliers, o[0].data(), o[1].empty() ? nullptr : o[1].data());
    return o;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const common::Slice x = inputs[0];
    const Multipliers m = multipliers_for(checked->alpha);
    // Options::check has ensured n >= 7. For example, n = 10 gives k = 4: init_state fills slot 0
    // from price 6, and run_cycle fills slots 1 to 3 from prices 7 to 9.
    const std::size_t k = x.size() - warm_up_length;
    common::Outputs o = common::allocate_outputs({k}, sel, {k});
    double* trig = o[1].empty() ? nullptr : o[1].data();
    IndicatorState st{m, State::init_state(x, m, o[0].data(), trig)};
    run_cycle(x.data() + warm_up_length + 1, k - 1, st.state, m, o[0].data() + 1, trig ? trig + 1 : nullptr);
    return std::pair{std::move(o), st};
}

}  // namespace kelvox::indicators::cybercycle
