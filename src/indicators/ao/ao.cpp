/*
 * Computes the difference between a short and a long moving average of median prices. init_state
 * fills a ring of long_window medians and builds both running sums. cycle_ao then steps bar by
 * bar. On each bar it replaces the oldest median, adds new minus oldest to the long sum and new
 * minus the median five bars back to the short sum. indicator() runs the warm-up and then the
 * step. batch_indicator() continues a saved state after validate() accepts it.
 */
#include "indicators/ao/ao.hpp"

#include <string>

#include "core/internal_error.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::ao {

// Either output pointer may be null. The first short_window medians only add to the short sum;
// after that, each bar also removes the bar five earlier.
State State::init_state(const double* high, const double* low, double* medprice, double* short_sma) {
    State st;
    st.buffer = Buffer<double>(long_window);
    for (std::size_t i = 0; i < long_window; ++i) {
        const double med = median(high[i], low[i]);
        st.buffer.push(med);
        if (i < short_window) {
            st.short_sum = st.short_sum + med;
        } else {
            // The leaving median is recomputed from bar i - 5's high and low, not read from the
            // ring.
            st.short_sum = st.short_sum + (med + (high[i - 5] + low[i - 5]) * -0.5);
            // short_sma is indexed by bar - 5, so its first value belongs to bar 5.
            if (short_sma) short_sma[i - 5] = st.short_sum * short_multiplier;
        }
        if (medprice) medprice[i] = med;
        st.long_sum = st.long_sum + med;
    }
    return st;
}

namespace {
template <bool Short, bool Long, bool Med>
void run(const double* high, const double* low, std::size_t count, State& st, double sm, double lm, double* ao_out,
         double* short_sma, double* long_sma, double* medprice) {
    double* vals = st.buffer.vals.data();
    std::uint64_t index = st.buffer.index, prev = st.buffer.prev_idx;
    // The sums and ring positions are kept in locals and written back to `st` after the loop.
    double ss = st.short_sum, ls = st.long_sum;
    for (std::size_t i = 0; i < count; ++i) {
        const double med = median(high[i], low[i]);
        // The ring is full, so the slot about to be overwritten holds the median leaving the long
        // window.
        const double oldest = vals[index];
        const std::uint64_t next = index + 1 == long_window ? 0 : index + 1;
        vals[index] = med;
        // Slot next - 6 is index - 5, the median pushed five bars ago, wrapped into the ring. For
        // example, index 2 gives next 3 and reads slot long_window - 3.
        const double five_back = vals[next >= 6 ? next - 6 : next + (long_window - 6)];
        ls = ls + (med - oldest);
        ss = ss + (med - five_back);
        // The short and long sums are scaled by their multipliers sm and lm.
        const double s = sm * ss;
        const double l = lm * ls;
        ao_out[i] = s - l;
        if constexpr (Short) short_sma[i] = s;
        if constexpr (Long) long_sma[i] = l;
        if constexpr (Med) medprice[i] = med;
        prev = index;
        index = next;
    }
    st.buffer.index = index;
    st.buffer.prev_idx = prev;
    st.short_sum = ss;
    st.long_sum = ls;
}
}  // namespace

// A leaf function: the sums and positions stay in registers through the loop.
[[gnu::noinline]] void cycle_ao(const double* high, const double* low, std::size_t count, State& st, double sm,
                                double lm, double* ao_out, double* short_sma, double* long_sma, double* medprice) {
    // The loop indexes the ring with no bounds checks, so its size and position are checked once
    // per call.
    ensure(st.buffer.capacity == long_window && st.buffer.vals.size() == long_window &&
               st.buffer.index < long_window,
           "ao: median ring outside its slots");
    // Each selected optional output sets one bit. For example, short_sma and medprice together
    // give 4 | 1 = 5, which picks run<true, false, true>.
    const int which = (short_sma ? 4 : 0) | (long_sma ? 2 : 0) | (medprice ? 1 : 0);
    switch (which) {
        case 0: return run<false, false, false>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 1: return run<false, false, true>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 2: return run<false, true, false>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 3: return run<false, true, true>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 4: return run<true, false, false>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 5: return run<true, false, true>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        case 6: return run<true, true, false>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
        default: return run<true, true, true>(high, low, count, st, sm, lm, ao_out, short_sma, long_sma, medprice);
    }
}

json::state_check::Verdict IndicatorState::validate() const {
    const Buffer<double>& ring = state.buffer;
    if (auto r = ring.validate(long_window)) return r;
    // The long sum assumes every slot holds a pushed median.
    if (ring.count != ring.capacity)
        return ring_buffer::buffer::invalid_integer(ring.count, "count " + std::to_string(ring.capacity));
    // The window lengths are fixed, so are their multipliers.
    return json::state_check::check_pair(multipliers, "multipliers", {short_multiplier, long_multiplier});
}

static double* data_or_null(common::Vec& v) { return v.empty() ? nullptr : v.data(); }

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    // A non-empty verdict means the state is invalid, and the call returns before touching it.
    if (validate()) return IndicatorError::InvalidIndicatorState;
    const std::size_t m = inputs[0].size();
    // With the ring already full, each of the m new bars gives one value of every output.
    common::Outputs out = common::allocate_outputs({m}, sel, {m, m, m});
    cycle_ao(inputs[0].data(), inputs[1].data(), m, state, multipliers[0], multipliers[1], out[0].data(),
             data_or_null(out[1]), data_or_null(out[2]), data_or_null(out[3]));
    return out;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    if (auto checked = options::check<Options>(inputs, options); !checked) return checked.error();
    const std::size_t n = inputs[0].size();
    const double* high = inputs[0].data();
    const double* low = inputs[1].data();
    // The ao and long_sma outputs start at bar long_window, short_sma at bar short_window, and
    // medprice at bar 0.
    common::Outputs out = common::allocate_outputs({n - long_window}, sel, {n - short_window, n - long_window, n});
    double* short_sma = data_or_null(out[1]);
    double* medprice = data_or_null(out[3]);
    IndicatorState s;
    s.state = State::init_state(high, low, medprice, short_sma);
    // The offsets skip the entries init_state wrote: long_window - short_window leading short
    // averages and long_window medians. long_sma has no warm-up values, so it starts at 0.
    cycle_ao(high + long_window, low + long_window, n - long_window, s.state, s.multipliers[0], s.multipliers[1],
             out[0].data(), short_sma ? short_sma + (long_window - short_window) : nullptr, data_or_null(out[2]),
             medprice ? medprice + long_window : nullptr);
    return std::pair{std::move(out), std::move(s)};
}

}  // namespace kelvox::indicators::ao
