/*
 * Computes the money flow index over a ring holding the last `period` positive and negative flows.
 * init_state fills the ring from the first period bars, and compute then passes the remaining bars
 * to advance, which writes one index per bar. batch_indicator continues an existing state over new
 * bars, and slide continues it from flows that are already computed. The ring position, the two
 * running sums and the previous typical price are the shared state; each step replaces the oldest
 * flow, so the sums always cover the last capacity bars.
 */
#include "indicators/mfi/mfi.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::mfi {

namespace {

// Works on local copies of the state and writes them back once at the end; each bar's flows come
// from its typical price and the previous bar's.
template <bool WithTp>
[[gnu::noinline]] void bars(double* posv, double* negv, std::uint64_t cap, std::uint64_t& index_io, double& tp_io,
                            double& pos_io, double& neg_io, const double* high, const double* low,
                            const double* close, const double* volume, std::size_t n, double* out, double* tpo) {
    std::uint64_t index = index_io;
    double prev = tp_io, pos_sum = pos_io, neg_sum = neg_io;
    for (std::size_t i = 0; i < n; ++i) {
        const double tp = typical_price(high[i], low[i], close[i]);
        const Flows f = flows(tp, prev, volume[i]);
        // The slot at index holds the oldest flow, so each sum adds the difference between the
        // incoming flow and the one it replaces.
        pos_sum = pos_sum + (f.pos - posv[index]);
        neg_sum = neg_sum + (f.neg - negv[index]);
        posv[index] = f.pos;
        negv[index] = f.neg;
        // Wraps at cap: with cap 3, index 2 moves to 0.
        index = index + 1 == cap ? 0 : index + 1;
        prev = tp;
        out[i] = index_of(pos_sum, neg_sum);
        if constexpr (WithTp) tpo[i] = tp;
    }
    index_io = index;
    tp_io = prev;
    pos_io = pos_sum;
    neg_io = neg_sum;
}

// Same as bars, but the flows are given, so neither typical price nor previous price is touched.
[[gnu::noinline]] void slide_bars(double* posv, double* negv, std::uint64_t cap, std::uint64_t& index_io,
                                  double& pos_io, double& neg_io, const double* pos, const double* neg, std::size_t n,
                                  double* out) {
    std::uint64_t index = index_io;
    double pos_sum = pos_io, neg_sum = neg_io;
    for (std::size_t i = 0; i < n; ++i) {
        pos_sum = pos_sum + (pos[i] - posv[index]);
        neg_sum = neg_sum + (neg[i] - negv[index]);
        posv[index] = pos[i];
        negv[index] = neg[i];
        index = index + 1 == cap ? 0 : index + 1;
        out[i] = index_of(pos_sum, neg_sum);
    }
    index_io = index;
    pos_io = pos_sum;
    neg_io = neg_sum;
}

}  // namespace

void slide(IndicatorState& s, const double* pos, const double* neg, double last_tp, std::size_t n, double* out) {
    // Returns before the ring check, so empty input leaves even a malformed state untouched.
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals[0].size() == r.capacity && r.vals[1].size() == r.capacity &&
               r.index < r.capacity,
           "mfi: ring unusable for the steady-state step");
    std::uint64_t index = r.index;
    slide_bars(r.vals[0].data(), r.vals[1].data(), r.capacity, index, s.pos_sum, s.neg_sum, pos, neg, n, out);
    // prev_idx is the slot written last: index 0 after wrapping gives capacity - 1.
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
    // The caller passes the typical price of the last bar so that later calls to advance measure
    // flows from that bar.
    s.typprice = last_tp;
}

IndicatorState IndicatorState::init_state(const common::Inputs<4>& in, std::uint64_t period, std::span<double> tp) {
    ensure(period >= 1 && in[0].size() >= period && in[1].size() >= period && in[2].size() >= period &&
               in[3].size() >= period,
           "mfi: warm-up needs a period of bars");
    ensure(tp.empty() || tp.size() >= period, "mfi: typical-price output shorter than the warm-up");
    IndicatorState s;
    s.buffer = Ring(period);
    // The first bar has no predecessor, so its flow is measured against its own typical price.
    s.typprice = typical_price(in[0][0], in[1][0], in[2][0]);
    for (std::uint64_t k = 0; k < period; ++k) {
        const double t = typical_price(in[0][k], in[1][k], in[2][k]);
        const Flows f = flows(t, s.typprice, in[3][k]);
        s.buffer.push({f.pos, f.neg});
        s.pos_sum = s.pos_sum + f.pos;
        s.neg_sum = s.neg_sum + f.neg;
        s.typprice = t;
        // Fills tp only for the warm-up bars; advance writes the rest.
        if (!tp.empty()) tp[k] = t;
    }
    return s;
}

void advance(IndicatorState& s, const double* high, const double* low, const double* close, const double* volume,
             std::size_t n, double* out, double* tp) {
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals[0].size() == r.capacity && r.vals[1].size() == r.capacity &&
               r.index < r.capacity,
           "mfi: ring unusable for the steady-state step");
    std::uint64_t index = r.index;
    // A null tp selects the variant that writes no typical prices.
    if (tp)
        bars<true>(r.vals[0].data(), r.vals[1].data(), r.capacity, index, s.typprice, s.pos_sum, s.neg_sum, high, low,
                   close, volume, n, out, tp);
    else
        bars<false>(r.vals[0].data(), r.vals[1].data(), r.capacity, index, s.typprice, s.pos_sum, s.neg_sum, high,
                    low, close, volume, n, out, nullptr);
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
}

// Returns the first failing check; a valid state has a ring of capacity at least 1 that is full,
// as init_state leaves it.
json::state_check::Verdict IndicatorState::validate() const {
    const Ring& r = buffer;
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    if (auto v = json::state_check::check_equal(r.count, "count", r.capacity, "capacity")) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel) {
    const std::size_t m = inputs[0].size();
    // Empty input is rejected, and the four series must have equal lengths; each bar gives one
    // index and, when selected, one typical price.
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m || inputs[2].size() != m || inputs[3].size() != m) return IndicatorError::InvalidInputs;
    common::Outputs out = common::allocate_outputs({m}, sel, {m});
    advance(*this, inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), m, out[0].data(),
            out[1].empty() ? nullptr : out[1].data());
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<4>& inputs, std::uint64_t period,
                                                   common::OptionalOutputs sel) {
    const std::size_t n = inputs[0].size();
    // Options were checked earlier, so this only guards against a series that is too short
    // slipping through.
    ensure(period >= 1 && n > period, "mfi: length check let a short series through");
    // Example with n = 10 and period 3: warm-up writes tp[0..2], then advance writes 7 index
    // values and tp[3..9].
    common::Outputs out = common::allocate_outputs({n - period}, sel, {n});
    IndicatorState st = IndicatorState::init_state(inputs, period, out[1]);
    advance(st, inputs[0].data() + period, inputs[1].data() + period, inputs[2].data() + period,
            inputs[3].data() + period, n - period, out[0].data(), out[1].empty() ? nullptr : out[1].data() + period);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // Options are checked against the inputs first, and any failure is returned before compute
    // runs.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    return compute(inputs, checked->period, sel);
}

}  // namespace kelvox::indicators::mfi
