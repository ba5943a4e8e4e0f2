/*
 * Computes ADXR for a single series. indicator() runs the warm-up in State::init_state over bars 0
 * .. 3p - 4 and then calls cycle() on the remaining bars. batch_indicator() continues from a saved
 * state. adxr_bars drives di::bars with a callback that turns each bar's directional sums into DX
 * and smooths the ADX. The callback then swaps that ADX into the ring slot at `index` and averages
 * it with the value it replaced. Both steppers require the ring to be full, because every bar
 * reads its slot as the ADX of p - 1 bars earlier.
 */
#include "indicators/adxr/adxr.hpp"

#include <utility>
#include <vector>

#include "core/internal_error.hpp"
#include "ring_buffer/buffer.hpp"

namespace kelvox::indicators::adxr {

namespace lp = kernels::lane_packs;

namespace {
// An unselected output is an empty vector and becomes null, so the writers skip it. `offset`
// points past the entries an earlier stage already filled.
double* data_or_null(common::Vec& v, std::size_t offset = 0) { return v.empty() ? nullptr : v.data() + offset; }

// The steady-state loop; the optional outputs where their pointers are not
// null (one copy without any).
template <bool Optional>
[[gnu::noinline]] State adxr_bars(const double* high, const double* low, const double* close, std::size_t count,
                                  State st, double m, double h, Targets out) {
    // The ADX and the ring positions are kept in locals through the loop and are stored back into
    // `st` only after di::bars returns.
    double adx = st.adx_state.adx;
    double* vals = st.buffer.vals.data();
    const std::uint64_t cap = st.buffer.capacity;
    std::uint64_t idx = st.buffer.index, prev = st.buffer.prev_idx;
    // The callback gets the bar index, the two directional sums, the true-range sum `a` and the
    // bar's true range. `a` becomes the atr output only after it is scaled by h.
    st.adx_state.dx_state = di::bars(high, low, close, count, st.adx_state.dx_state, m,
                                     [&](std::size_t i, lp::Pack<2> sums, double a, double tr) {
                                         const double dx = kernels::directional::index(sums[0], sums[1]);
                                         adx = adx::smooth(adx, m, h, dx);
                                         // The slot is read before it is overwritten. With the
                                         // ring full at p - 1 slots, it holds the ADX written p -
                                         // 1 bars earlier; for p = 14 that is 13 bars back.
                                         const double old = vals[idx];
                                         vals[idx] = adx;
                                         prev = idx;
                                         // The index wraps without a modulo: with cap 13, index 12
                                         // goes to 0.
                                         idx = idx + 1 == cap ? 0 : idx + 1;
                                         // For example, a current ADX of 30 and an old one of 20
                                         // give an ADXR of 25.
                                         out.adxr[i] = (adx + old) * 0.5;
                                         if constexpr (Optional) {
                                             if (out.adx) out.adx[i] = adx;
                                             if (out.dx) out.dx[i] = dx;
                                             if (out.atr) out.atr[i] = h * a;
                                             if (out.tr) out.tr[i] = tr;
                                         }
                                     });
    st.adx_state.adx = adx;
    st.buffer.index = idx;
    st.buffer.prev_idx = prev;
    return st;
}
}  // namespace

json::state_check::Verdict State::validate() const {
    // The capacity is checked first, so that the buffer's own check and the fullness test run
    // against a ring that has at least one slot.
    if (auto r = json::state_check::check_at_least(buffer.capacity, "capacity", 1)) return r;
    if (auto r = buffer.validate(buffer.capacity)) return r;
    // A ring that is not full would make the step read a slot that was never written as the old
    // ADX.
    if (buffer.count != buffer.capacity)
        return ring_buffer::buffer::invalid_integer(buffer.count, "count " + std::to_string(buffer.capacity));
    return std::nullopt;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = state.validate()) return r;
    // The ring has p - 1 slots, so the period is capacity + 1. A capacity of 13 must come with the
    // multipliers of period 14.
    return json::state_check::check_pair(multipliers, "multipliers", atr::multipliers_for(state.buffer.capacity + 1));
}

State State::init_state(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period,
                        const Targets& out, std::size_t tr_len) {
    // 3p - 3 bars cover bars 0 .. 3p - 4, which is the whole warm-up. p >= 2 keeps the ring at one
    // slot or more.
    ensure(period >= 2 && high.size() >= 3 * period - 3, "adxr: warm-up without its bars");
    const std::size_t p = period;
    State s;
    s.adx_state = adx::State::init_state(high, low, close, period, adx::Targets{nullptr, out.dx, out.atr, out.tr},
                                         tr_len);
    // The ring gets one push of the warm-up ADX and p - 2 more from the loop below, which is p - 1
    // pushes in all and fills it exactly.
    s.buffer = Ring(p - 1);
    s.buffer.push(s.adx_state.adx);
    // The ADX of bars 2p - 1 .. 3p - 4 fill the ring.
    std::vector<double> own;
    double* adx = out.adx;
    // When the caller does not select adx, a scratch vector of p - 2 values collects the ADX
    // values that the ring still needs.
    if (!adx) {
        own.resize(p - 2);
        adx = own.data();
    }
    const std::size_t start = 2 * p - 1;
    // The offsets follow the output indexing. For p = 14, start is 27: dx and atr begin at 27 - 14
    // = 13, tr at 26 and adx at 0.
    s.adx_state = adx::cycle_adx(high.data() + start, low.data() + start, close.data() + start, p - 2, s.adx_state,
                                 atr::multipliers_for(period),
                                 adx::Targets{adx, out.dx ? out.dx + (p - 1) : nullptr,
                                              out.atr ? out.atr + (p - 1) : nullptr,
                                              out.tr ? out.tr + (start - 1) : nullptr});
    // The values are pushed in bar order, so the oldest is the next slot the step replaces.
    for (std::size_t i = 0; i < p - 2; ++i) s.buffer.push(adx[i]);
    return s;
}

State cycle(const double* high, const double* low, const double* close, std::size_t count, State st,
            const atr::Multipliers& m, const Targets& out) {
    // The step indexes `vals` with no bounds checks, so the ring layout is checked once per call.
    ensure(st.usable(), "adxr: stepping a ring it cannot use");
    if (count == 0) return st;
    // The ring moves through; a copy would cost the whole ring per call.
    if (out.adx || out.dx || out.atr || out.tr)
        return adxr_bars<true>(high, low, close, count, std::move(st), m[0], m[1], out);
    return adxr_bars<false>(high, low, close, count, std::move(st), m[0], m[1], out);
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    // Restored states are checked on restore; this guards the ring all the same.
    if (!state.usable()) return IndicatorError::InvalidIndicatorState;
    const std::size_t k = inputs[0].size();
    // The ring is already full, so each of the k new bars yields one value of all five outputs.
    common::Outputs outputs = common::allocate_outputs({k}, sel, {k, k, k, k});
    state = cycle(inputs[0].data(), inputs[1].data(), inputs[2].data(), k, std::move(state), multipliers,
                  Targets{outputs[0].data(), data_or_null(outputs[1]), data_or_null(outputs[2]),
                          data_or_null(outputs[3]), data_or_null(outputs[4])});
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // This rejects a period below 2 or NaN, too few bars, or inputs of unequal length before any
    // size below is computed.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;

    const common::Slice high = inputs[0], low = inputs[1], close = inputs[2];
    const std::size_t n = high.size();
    // For example, n = 45 and p = 14 give 6 adxr values, 18 adx, 31 each of dx and atr, and 44 tr.
    common::Outputs outputs =
        common::allocate_outputs({n - 3 * p + 3}, sel, {n - 2 * p + 1, n - p, n - p, n - 1});
    common::Vec &adx = outputs[1], &dx = outputs[2], &atr = outputs[3], &tr = outputs[4];

    IndicatorState s;
    s.multipliers = atr::multipliers_for(p);
    s.state = State::init_state(high, low, close, p,
                                Targets{nullptr, data_or_null(adx), data_or_null(dx), data_or_null(atr),
                                        data_or_null(tr)},
                                tr.size());
    // The steady state begins at bar 3p - 3. For p = 14 that is 39, and the optional outputs
    // continue at adx 12, dx and atr 25, and tr 38, where init_state stopped.
    const std::size_t start = 3 * p - 3;
    s.state = cycle(high.data() + start, low.data() + start, close.data() + start, n - start, std::move(s.state),
                    s.multipliers,
                    Targets{outputs[0].data(), data_or_null(adx, p - 2), data_or_null(dx, 2 * p - 3),
                            data_or_null(atr, 2 * p - 3), data_or_null(tr, start - 1)});
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::adxr
