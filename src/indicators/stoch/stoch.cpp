/*
 * Computes the stochastic oscillator: init_state warms both rings over bars 0 .. S - 1 and writes
 * the first D %K values, and cycle then slides the K-bar extremes and the two running sums bar by
 * bar. The steady loop is instantiated at search widths 1, 4 and 8, chosen by
 * window_extremum::width_for(K). compute chains the warm-up and cycle over one series and packs
 * the final state with copies of the last K highs and lows. batch_indicator resumes from such a
 * state, running the kept windows ahead of the new bars. validate checks that a saved state's
 * rings, trails and multipliers agree before a run uses it.
 */
#include "indicators/stoch/stoch.hpp"

#include "core/internal_error.hpp"
#include "kernels/window_extremum.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::stoch {

namespace we = kernels::window_extremum;

namespace {

// Both extremes at one bar, the window being w[0 .. K - 1] of each series.
template <int W>
inline void extremes(const double* high, const double* low, std::uint64_t k, State& st) {
    // Searches the K values starting at high and low, moving min and max together with their
    // trails in st.
    we::step_range<W>(high, low, k, k, st.min_state.min, st.min_state.trail, st.max_state.max, st.max_state.trail);
}

inline void extremes_at_width(const double* high, const double* low, std::uint64_t k, State& st) {
    // The width only picks a template instance; any width_for result other than 1 or 4 falls to 8.
    switch (we::width_for(k)) {
        case 1: extremes<1>(high, low, k, st); break;
        case 4: extremes<4>(high, low, k, st); break;
        default: extremes<8>(high, low, k, st); break;
    }
}

// Advances a ring's positions past the slot just written.
inline void advance_ring(Buffer<double>& r, std::uint64_t slot) {
    // For example, capacity 3 and slot 2 give prev_idx 2 and index 0.
    r.prev_idx = slot;
    r.index = slot + 1 == r.capacity ? 0 : slot + 1;
}

// The bar loop at one search width: the extremes, the sums and the ring
// positions stay in registers; the rings' slots are written in place.
template <int W, class Ways>
[[gnu::noinline]] void run(const double* high, const double* low, const double* close, std::size_t steps,
                           std::uint64_t k, double m_k, double m_d, State& st, double* k_out, double* d_out,
                           Ways ways) {
    // Ring positions, extremes and sums are copied into locals and stored back into st only after
    // the loop, so st stays stale while the loop runs.
    double* kv = st.prev_k.vals.data();
    double* dv = st.prev_d.vals.data();
    const std::uint64_t kc = st.prev_k.capacity, dc = st.prev_d.capacity;
    std::uint64_t ki = st.prev_k.index, di = st.prev_d.index;
    std::uint64_t k_last = st.prev_k.prev_idx, d_last = st.prev_d.prev_idx;
    double mn = st.min_state.min, mx = st.max_state.max;
    std::uint64_t tmn = st.min_state.trail, tmx = st.max_state.trail;
    double k_sum = st.k_sum, d_sum = st.d_sum;
    for (std::size_t j = 0; j < steps; ++j) {
        we::step_range<W>(high + j, low + j, k, k, mn, tmn, mx, tmx, ways);
        const double r = raw(close[j], mn, mx);
        // The ring is full, so slot ki holds the raw value from KS bars ago. Swapping it for r and
        // adding the difference keeps k_sum the sum of the last KS raw values. With KS = 3 and
        // raws 30, 60, 90 (sum 180), a new raw of 120 gives 270 and %K 90.
        const double old = kv[ki];
        kv[ki] = r;
        k_sum = k_sum + (r - old);
        const double pk = m_k * k_sum;
        const double old_d = dv[di];
        dv[di] = pk;
        d_sum = d_sum + (pk - old_d);
        k_out[j] = pk;
        d_out[j] = m_d * d_sum;
        // The slots just written become prev_idx before the indices wrap to 0 at capacity.
        k_last = ki;
        d_last = di;
        ki = ki + 1 == kc ? 0 : ki + 1;
        di = di + 1 == dc ? 0 : di + 1;
    }
    st.prev_k.index = ki;
    st.prev_k.prev_idx = k_last;
    st.prev_d.index = di;
    st.prev_d.prev_idx = d_last;
    st.min_state.min = mn;
    st.min_state.trail = tmn;
    st.max_state.max = mx;
    st.max_state.trail = tmx;
    st.k_sum = k_sum;
    st.d_sum = d_sum;
}

}  // namespace

State State::init_state(const common::Inputs<3>& inputs, const Periods& p, std::span<double> k_out) {
    const std::uint64_t s = p.sum();
    ensure(p.k >= 1 && p.k_slow >= 1 && p.d >= 1, "stoch: periods below 1");
    // High needs at least S bars (s < size + 1), low and close need S as well, and k_out must hold
    // D slots.
    ensure(s < inputs[0].size() + 1 && s <= inputs[1].size() && s <= inputs[2].size(), "stoch: warm-up past the series");
    ensure(k_out.size() >= p.d, "stoch: warm-up needs D slots");
    const double m_k = multiplier_for(p.k_slow);
    const double* high = inputs[0].data();
    const double* low = inputs[1].data();
    const double* close = inputs[2].data();
    State st;
    st.prev_k = Buffer<double>(p.k_slow);
    st.prev_d = Buffer<double>(p.d);
    // Trails at K: the first bar searches its whole window.
    st.min_state.min = low[0];
    st.min_state.trail = p.k;
    st.max_state.max = high[0];
    st.max_state.trail = p.k;
    std::size_t written = 0;
    // Runs bars K + 1 .. S - 1, which is KS + D - 1 bars. The first KS - 1 only fill prev_k, the
    // KS-th fills it and emits, and each bar after it emits, giving D %K values in all. With K =
    // 5, KS = 3, D = 3 (S = 11), bars 6 .. 10 run and bars 8, 9 and 10 emit.
    for (std::uint64_t t = p.k + 1; t < s; ++t) {
        // Bar t's window is high[t + 1 - K .. t].
        extremes_at_width(high + (t + 1 - p.k), low + (t + 1 - p.k), p.k, st);
        const double r = raw(close[t], st.min_state.min, st.max_state.max);
        st.k_sum = st.k_sum + r;
        bool emit;
        // Once prev_k is full, the value next_out reports is displaced by r and taken off k_sum,
        // which already holds r.
        if (st.prev_k.full()) {
            const double old = st.prev_k.next_out();
            st.prev_k.push(r);
            st.k_sum = st.k_sum - old;
            emit = true;
        } else {
            st.prev_k.push(r);
            emit = st.prev_k.full();
        }
        if (emit) {
            const double pk = m_k * st.k_sum;
            ensure(written < p.d && !st.prev_d.full(), "stoch: warm-up emits more than D values");
            k_out[written++] = pk;
            st.prev_d.push(pk);
            st.d_sum = st.d_sum + pk;
        }
    }
    ensure(written == p.d && st.prev_k.full() && st.prev_d.full(), "stoch: warm-up left a ring unfilled");
    return st;
}

namespace {

template <class Ways>
void cycle_by(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t k_period,
              double m_k, double m_d, State& st, double* k_out, double* d_out, const Ways& ways) {
    // run indexes ring slots through ki and di without bounds checks, so each index must be below
    // its capacity and each capacity within vals.
    ensure(k_period >= 1 && st.prev_k.full() && st.prev_d.full() && st.prev_k.capacity >= 1 &&
               st.prev_d.capacity >= 1 && st.prev_k.vals.size() >= st.prev_k.capacity &&
               st.prev_d.vals.size() >= st.prev_d.capacity && st.prev_k.index < st.prev_k.capacity &&
               st.prev_d.index < st.prev_d.capacity,
           "stoch: steady state on rings that are not full");
    switch (we::width_for(k_period)) {
        case 1: run<1>(high, low, close, steps, k_period, m_k, m_d, st, k_out, d_out, ways); break;
        case 4: run<4>(high, low, close, steps, k_period, m_k, m_d, st, k_out, d_out, ways); break;
        default: run<8>(high, low, close, steps, k_period, m_k, m_d, st, k_out, d_out, ways); break;
    }
}

}  // namespace

void cycle(const double* high, const double* low, const double* close, std::size_t steps, std::uint64_t k_period,
           double m_k, double m_d, State& st, double* k_out, double* d_out) {
    cycle_by(high, low, close, steps, k_period, m_k, m_d, st, k_out, d_out, we::FreshRange{});
}

// Copies the last K highs and lows; the %K and %D multipliers come from the slowing and D periods.
IndicatorState IndicatorState::create(State st, common::Slice high, common::Slice low, const Periods& p) {
    ensure(p.k <= high.size() && p.k <= low.size(), "stoch: series shorter than the window");
    IndicatorState s;
    s.state = std::move(st);
    s.high.assign(high.end() - static_cast<std::ptrdiff_t>(p.k), high.end());
    s.low.assign(low.end() - static_cast<std::ptrdiff_t>(p.k), low.end());
    s.multipliers = {multiplier_for(p.k_slow), multiplier_for(p.d)};
    s.k_period = p.k;
    return s;
}

namespace {

// A ring passes only with a capacity of at least 1, its own validation, and a count equal to its
// capacity.
json::state_check::Verdict full_ring(const Buffer<double>& r) {
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    return json::state_check::check_equal(r.count, "count", r.capacity, "capacity");
}

}  // namespace

// Returns the first failing check, in the order below.
json::state_check::Verdict IndicatorState::validate() const {
    if (k_period == 0) return json::state_check::period_below_one(k_period);
    if (auto v = json::state_check::check_length(high.size(), "high", k_period)) return v;
    if (auto v = json::state_check::check_length(low.size(), "low", k_period)) return v;
    if (auto v = full_ring(state.prev_k)) return v;
    if (auto v = full_ring(state.prev_d)) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.min_state.trail, k_period)) return v;
    if (auto v = ring_buffer::extremum::validate_age(state.max_state.trail, k_period)) return v;
    // The rings' capacities are the slowing and %D periods.
    if (auto v = json::state_check::check_value(multipliers.first, "multipliers[0]", multiplier_for(state.prev_k.capacity)))
        return v;
    return json::state_check::check_value(multipliers.second, "multipliers[1]", multiplier_for(state.prev_d.capacity));
}

// Every error returns before the state is touched.
Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs) {
    const std::size_t m = inputs[0].size();
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m || inputs[2].size() != m) return IndicatorError::InvalidInputs;
    if (validate()) return IndicatorError::InvalidIndicatorState;
    common::Outputs out = common::allocate_outputs({m, m});
    const double* close = inputs[2].data();
    // h + 1 skips the oldest kept value, so cycle_by sees K - 1 kept bars ahead of the new ones,
    // with bar j's window at h[1 + j .. j + K].
    candidates.continue_with(high.values(), low.values(), k_period, [&](const auto& ways) {
        high.slide(inputs[0], [&](const double* h) {
            low.slide(inputs[1], [&](const double* l) {
                cycle_by(h + 1, l + 1, close, m, k_period, multipliers.first, multipliers.second, state, out[0].data(),
                         out[1].data(), ways);
            });
        });
    });
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Periods& p) {
    const std::uint64_t s = p.sum();
    const std::size_t n = inputs[0].size();
    ensure(s < n && inputs[1].size() == n && inputs[2].size() == n, "stoch: series shorter than the periods");
    // With n = 20, K = 5, KS = 3 and D = 3 (S = 11), %K has 12 values (3 from the warm-up and 9
    // from cycle) and %D has 9.
    common::Outputs out = common::allocate_outputs({n - p.k - p.k_slow, n - s});
    State st = State::init_state(inputs, p, std::span<double>(out[0]));
    // For S = 11 and K = 5, first is 7, so cycle's first window is high[7 .. 11].
    const std::size_t first = static_cast<std::size_t>(s - p.k + 1);  // bar S's window starts here
    // The steady %K values follow the D warm-up values in out[0].
    cycle(inputs[0].data() + first, inputs[1].data() + first, inputs[2].data() + s, n - s, p.k,
          multiplier_for(p.k_slow), multiplier_for(p.d), st, out[0].data() + p.d, out[1].data());
    return std::pair{std::move(out), IndicatorState::create(std::move(st), inputs[0], inputs[1], p)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // The option and series checks run first, and compute runs only on their result.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked.value());
}

}  // namespace kelvox::indicators::stoch
