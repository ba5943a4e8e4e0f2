/*
 * Computes the mass index in two phases. init_state walks the first period + 16 bars one at a
 * time, seeding both EMAs and filling the ring with period ratios, and it writes the first sum.
 * advance then carries that state through the remaining bars in blocks that stop at the ring's
 * end. compute joins the two phases for a new series, while batch_indicator resumes from a stored
 * state. batch_indicator passes the state's stored multipliers, and compute passes the fixed
 * constants.
 */
#include "indicators/mass/mass.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::mass {

using kernels::smoothing::ema_step;

State State::init_state(const common::Inputs<2>& in, std::uint64_t period, std::span<double> out, double a,
                        double b) {
    const std::uint64_t need = Options::min_len({period});
    ensure(period >= 1 && in[0].size() >= need && in[1].size() >= need && !out.empty(),
           "mass: warm-up needs period + 16 bars and room for its value");
    State s;
    s.buffer = Ring(period);
    s.ema = in[0][0] - in[1][0];
    // The loop has no end test. The ratio of bar i >= 16 is the (i - 15)th, so the ring fills at i
    // = period + 15, the last bar the ensure guarantees. For example, period 3 returns at bar 18
    // after the ratios of bars 16, 17 and 18.
    for (std::uint64_t i = 1;; ++i) {
        const double r = in[0][i] - in[1][i];
        s.ema = ema_step(s.ema, a, b, r);
        // The signal EMA is seeded from the range EMA at bar 8, and the same bar also steps it, so
        // from bar 8 on both smoothings move every bar.
        if (i == 8) s.ema_signal = s.ema;
        if (i >= 8) s.ema_signal = ema_step(s.ema_signal, a, b, s.ema);
        if (i >= lead) {
            const double q = ratio_of(s.ema, s.ema_signal);
            s.buffer.push(q);
            s.sum = s.sum + q;
            if (s.buffer.count == s.buffer.capacity) {
                // The first output is the sum of exactly period ratios. compute resumes at bar
                // period + 16, the first bar this loop did not read.
                out[0] = s.sum;
                return s;
            }
        }
    }
}

namespace {
// Keeps all state in locals and writes the caller's values back only at the end. Each outer pass
// covers as many bars as fit before the ring's end, so the inner loop writes ring slots by plain
// offset.
[[gnu::noinline]] void bars(double* vals, std::uint64_t cap, std::uint64_t& index_io, double& sum_io, double& ema_io,
                            double& sig_io, const double* high, const double* low, std::size_t n, double* out,
                            double a, double b) {
    std::uint64_t index = index_io;
    double sum = sum_io, ema = ema_io, sig = sig_io;
    // Runs up to the ring's end, so the loop has no wrap to test per bar.
    for (std::size_t i = 0; i < n;) {
        // For example, with cap 5, index 3 and 10 bars left, len is 2: this pass fills slots 3 and
        // 4, and index then wraps to 0.
        const std::size_t len = cap - index < n - i ? cap - index : n - i;
        double* ring = vals + index;
        const double *h = high + i, *l = low + i;
        double* o = out + i;
        for (std::size_t k = 0; k < len; ++k) {
            // maxNum against a positive floor is one max instruction.
            const double r = kernels::lane_packs::max_or_second(h[k] - l[k], range_floor);
            ema = ema_step(ema, a, b, r);
            sig = ema_step(sig, a, b, ema);
            const double q = ratio_of(ema, sig);
            // The ring is full, so the slot at the write position holds the ratio that leaves the
            // window. The sum moves by the difference instead of being summed again.
            const double old = ring[k];
            ring[k] = q;
            sum = sum + (q - old);
            o[k] = sum;
        }
        i += len;
        index = index + len == cap ? 0 : index + len;
    }
    index_io = index;
    sum_io = sum;
    ema_io = ema;
    sig_io = sig;
}
}  // namespace

void advance(State& s, const double* high, const double* low, std::size_t n, double* out, double a, double b) {
    if (n == 0) return;
    Ring& r = s.buffer;
    // bars indexes vals from index by raw pointer, so the ring must be its full size and the write
    // position must lie inside it.
    ensure(r.capacity >= 1 && r.vals.size() == r.capacity && r.index < r.capacity,
           "mass: ring unusable for the steady-state step");
    std::uint64_t index = r.index;
    bars(r.vals.data(), r.capacity, index, s.sum, s.ema, s.ema_signal, high, low, n, out, a, b);
    // prev_idx is the slot last written, one before the next write position, and it wraps to the
    // last slot when index is 0.
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
}

json::state_check::Verdict IndicatorState::validate() const {
    const Ring& r = state.buffer;
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    // bars treats every slot as a ratio inside the window, so a stored ring must hold exactly
    // capacity ratios.
    if (auto v = json::state_check::check_equal(r.count, "count", r.capacity, "capacity")) return v;
    // The smoothing is fixed: no option changes it.
    return json::state_check::check_pair(multipliers, "multipliers", {alpha, one_minus_alpha});
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    const std::size_t n = inputs[0].size();
    if (n == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != n) return IndicatorError::InvalidInputs;
    common::Outputs out = common::allocate_outputs({n});
    advance(state, inputs[0].data(), inputs[1].data(), n, out[0].data(), multipliers[0], multipliers[1]);
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t p) {
    const std::size_t n = inputs[0].size();
    ensure(p >= 1 && n >= Options::min_len({p}), "mass: length check let a short series through");
    // There are n - p - 15 outputs: one from init_state for bar p + 15, then one for each bar from
    // p + 16 to n - 1. For example, p = 10 and n = 30 give 5.
    common::Outputs out = common::allocate_outputs({n - p - 15});
    IndicatorState st;
    st.state = State::init_state(inputs, p, out[0], alpha, one_minus_alpha);
    // from is p + 16, the first bar init_state did not read. advance writes from out[1] because
    // out[0] already holds the warm-up sum.
    const std::size_t from = p + lead;
    advance(st.state, inputs[0].data() + from, inputs[1].data() + from, n - from, out[0].data() + 1, alpha,
            one_minus_alpha);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // check_then tests the options and the data first, so compute and its ensure run only after
    // those checks pass.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p.period); });
}

}  // namespace kelvox::indicators::mass
