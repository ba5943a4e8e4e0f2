/*
 * Runs the ultimate oscillator over one series. init_state fills the ring from bars 1 .. long and
 * writes the first value; advance, or slide when the pairs were computed elsewhere, then carries
 * every later bar. All three loops keep six running window sums and update each one as sum + (new
 * - leaving). The short, medium and long leaving values are read at fixed offsets of the one ring
 * before the new pair overwrites the write slot. IndicatorState pairs the State with the short and
 * medium periods; batch_indicator resumes from it, and validate accepts only states the
 * steady-state loops can run on.
 */
#include "indicators/ultosc/ultosc.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::ultosc {

namespace rb = ring_buffer::buffer;

State State::create(std::uint64_t capacity, double first_close) {
    State s;
    s.buffer = Ring(capacity);
    // Bar 0 is used only to seed the previous close, and every sum keeps its zero default.
    s.prev_close = first_close;
    return s;
}

namespace {

// The running values of the bar loop, held in locals by the leaf below.
struct Sums {
    // The field order here differs from the state's layout: sums_of and store_sums map these
    // fields to the [short, medium] Pairs and the long sums, so those two functions must change
    // together.
    double bp_s, bp_m, bp_l, tr_s, tr_m, tr_l;
};

Sums sums_of(const State& s) {
    return {s.bp_sums_2x[0], s.bp_sums_2x[1], s.bp_long_sum, s.tr_sums_2x[0], s.tr_sums_2x[1], s.tr_long_sum};
}

void store_sums(State& s, const Sums& u) {
    s.bp_sums_2x = Pair{u.bp_s, u.bp_m};
    s.tr_sums_2x = Pair{u.tr_s, u.tr_m};
    s.bp_long_sum = u.bp_l;
    s.tr_long_sum = u.tr_l;
}

// Every sum as sum + (new - leaving), the difference first.
inline void slide_sums(Sums& u, double b, double t, const double* bpv, const double* trv, std::uint64_t is,
                  std::uint64_t im, std::uint64_t il) {
    // All six leaving values are read before the caller writes the new pair into slot il, so if is
    // or im equals il they still yield the value being replaced. Example: long sum 10, new bp 3,
    // leaving 1 gives 10 + 2 = 12.
    const double ob_s = bpv[is], ob_m = bpv[im], ob_l = bpv[il];
    const double ot_s = trv[is], ot_m = trv[im], ot_l = trv[il];
    u.bp_l = u.bp_l + (b - ob_l);
    u.tr_l = u.tr_l + (t - ot_l);
    u.bp_s = u.bp_s + (b - ob_s);
    u.bp_m = u.bp_m + (b - ob_m);
    u.tr_s = u.tr_s + (t - ot_s);
    u.tr_m = u.tr_m + (t - ot_m);
}

// Wraps without a modulo: with cap 3 the index steps 0, 1, 2, 0.
inline std::uint64_t next(std::uint64_t i, std::uint64_t cap) { return i + 1 == cap ? 0 : i + 1; }

// The steady-state loop: the slots that leave the short and medium windows
// advance with the write position instead of being found again per bar.
template <bool WithTr, bool WithBp>
[[gnu::noinline]] void bars(double* bpv, double* trv, std::uint64_t cap, std::uint64_t& index_io,
                            std::uint64_t sp, std::uint64_t mp, Sums& sums, double& pc_io, const double* high,
                            const double* low, const double* close, std::size_t n, double* out, double* tr,
                            double* bp) {
    // il is the write slot, and read before the write it also gives the value leaving the long
    // window. is and im are found from il once per call, then advance in step with it, so their
    // offsets from il never change.
    std::uint64_t il = index_io;
    std::uint64_t is = rb::slot_back(il, cap, sp), im = rb::slot_back(il, cap, mp);
    Sums u = sums;
    double pc = pc_io;
    for (std::size_t i = 0; i < n; ++i) {
        // pc is moved on only after the pressure is taken, so each bar's true range uses the close
        // of the bar before it.
        const Pressure p = pressure(high[i], low[i], close[i], pc);
        pc = close[i];
        slide_sums(u, p.bp, p.tr, bpv, trv, is, im, il);
        bpv[il] = p.bp;
        trv[il] = p.tr;
        il = next(il, cap);
        is = next(is, cap);
        im = next(im, cap);
        // The value uses the sums after this bar's slide, so out[i] already includes bar i.
        out[i] = oscillator(u.bp_s, u.tr_s, u.bp_m, u.tr_m, u.bp_l, u.tr_l);
        // WithTr and WithBp are fixed per instantiation, so a bar pays no test for an unselected
        // output, and the null pointer of that output is never written.
        if constexpr (WithTr) tr[i] = p.tr;
        if constexpr (WithBp) bp[i] = p.bp;
    }
    index_io = il;
    sums = u;
    pc_io = pc;
}

// Applies the same update as bars, but from given pairs instead of prices. It sees no closes, so
// the previous close is left for slide to set.
[[gnu::noinline]] void slide_bars(double* bpv, double* trv, std::uint64_t cap, std::uint64_t& index_io,
                                  std::uint64_t sp, std::uint64_t mp, Sums& sums, const double* bp, const double* tr,
                                  std::size_t n, double* out) {
    std::uint64_t il = index_io;
    std::uint64_t is = rb::slot_back(il, cap, sp), im = rb::slot_back(il, cap, mp);
    Sums u = sums;
    for (std::size_t i = 0; i < n; ++i) {
        slide_sums(u, bp[i], tr[i], bpv, trv, is, im, il);
        bpv[il] = bp[i];
        trv[il] = tr[i];
        il = next(il, cap);
        is = next(is, cap);
        im = next(im, cap);
        out[i] = oscillator(u.bp_s, u.tr_s, u.bp_m, u.tr_m, u.bp_l, u.tr_l);
    }
    index_io = il;
    sums = u;
}

// These are the conditions both steady-state entries rely on: a full ring with both channels of
// capacity length, a write position inside it, and 1 <= short <= medium <= capacity, so every
// window fits in the ring.
void check_ring(const Ring& r, std::uint64_t short_period, std::uint64_t medium_period) {
    ensure(r.capacity >= 1 && r.vals[0].size() == r.capacity && r.vals[1].size() == r.capacity &&
               r.index < r.capacity && r.count == r.capacity && short_period >= 1 &&
               short_period <= medium_period && medium_period <= r.capacity,
           "ultosc: ring unusable for the steady-state step");
}

}  // namespace

void slide(State& s, std::uint64_t short_period, std::uint64_t medium_period, const double* bp, const double* tr,
           double last_close, std::size_t n, double* out) {
    // An empty run returns before check_ring and leaves the state unchanged.
    if (n == 0) return;
    Ring& r = s.buffer;
    check_ring(r, short_period, medium_period);
    Sums u = sums_of(s);
    std::uint64_t index = r.index;
    slide_bars(r.vals[0].data(), r.vals[1].data(), r.capacity, index, short_period, medium_period, u, bp, tr, n, out);
    // prev_idx becomes the slot written last: with capacity 5 and index wrapped to 0, it is 4.
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
    store_sums(s, u);
    // The pairs carry no close, so the caller passes the last bar's close to keep the next true
    // range correct.
    s.prev_close = last_close;
}

void advance(State& s, std::uint64_t short_period, std::uint64_t medium_period, const double* high, const double* low,
             const double* close, std::size_t n, double* out, double* tr, double* bp) {
    if (n == 0) return;
    Ring& r = s.buffer;
    check_ring(r, short_period, medium_period);
    Sums u = sums_of(s);
    std::uint64_t index = r.index;
    // s.prev_close is passed by reference, so the loop's final close lands directly in the state.
    auto run = [&](auto f) {
        f(r.vals[0].data(), r.vals[1].data(), r.capacity, index, short_period, medium_period, u, s.prev_close, high,
          low, close, n, out, tr, bp);
    };
    // The null tests pick one of four instantiations once per call instead of testing on every
    // bar.
    if (tr && bp)
        run(bars<true, true>);
    else if (tr)
        run(bars<true, false>);
    else if (bp)
        run(bars<false, true>);
    else
        run(bars<false, false>);
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
    store_sums(s, u);
}

State State::init_state(const common::Inputs<3>& in, const Periods& p, std::span<double> ultosc,
                        std::span<double> tr, std::span<double> bp) {
    // Needed because bar 0's close seeds the previous close.
    ensure(!in[2].empty(), "ultosc: warm-up without a close");
    const std::uint64_t cap = p.long_period;
    ensure(cap >= 1 && p.short_period >= 1 && p.short_period <= p.medium_period && p.medium_period <= cap,
           "ultosc: warm-up periods out of order");
    State s = create(cap, in[2][0]);
    // Bar 0 yields no pair, hence the minus one, and bars stops at long, the number of pairs that
    // fill the ring. Example: long 3 with 10 bars gives avail 9 and bars 3.
    const std::uint64_t avail = std::min({in[0].size(), in[1].size(), in[2].size()}) - 1;
    const std::uint64_t bars = std::min(cap, avail);
    ensure((tr.empty() || tr.size() >= bars) && (bp.empty() || bp.size() >= bars), "ultosc: warm-up outputs too short");
    Sums u = sums_of(s);
    Ring& r = s.buffer;
    for (std::uint64_t k = 1; k <= bars; ++k) {
        const Pressure q = pressure(in[0][k], in[1][k], in[2][k], s.prev_close);
        s.prev_close = in[2][k];
        // Slots not yet written still hold the zero fill.
        slide_sums(u, q.bp, q.tr, r.vals[0].data(), r.vals[1].data(), rb::slot_back(r.index, cap, p.short_period),
              rb::slot_back(r.index, cap, p.medium_period), r.index);
        // The next bar's leaving slots are found again from r.index after this push.
        r.push({q.bp, q.tr});
        // Warm-up bar k goes to position k - 1, so compute can continue the later bars from
        // position long.
        if (!tr.empty()) tr[k - 1] = q.tr;
        if (!bp.empty()) bp[k - 1] = q.bp;
        // The long window holds only real pairs from k == cap on, so the only warm-up value is
        // written there. With fewer bars, no value is written. Example: long 3 writes ultosc[0] at
        // bar 3.
        if (k == cap) {
            ensure(!ultosc.empty(), "ultosc: warm-up without room for its value");
            ultosc[0] = oscillator(u.bp_s, u.tr_s, u.bp_m, u.tr_m, u.bp_l, u.tr_l);
        }
    }
    store_sums(s, u);
    return s;
}

json::state_check::Verdict IndicatorState::validate() const {
    const Ring& r = state.buffer;
    // Capacity is checked first because the later checks compare against it.
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    // A full ring is required because the steady-state loops treat every slot as a real pair.
    if (auto v = json::state_check::check_equal(r.count, "count", r.capacity, "capacity")) return v;
    // These are the period bounds check_ring demands, so a restored state cannot fail them there.
    if (auto v = json::state_check::check_at_least(periods[0], "periods[0]", 1)) return v;
    if (auto v = json::state_check::check_at_least(periods[1], "periods[1]", periods[0], "periods[0]")) return v;
    if (auto v = json::state_check::check_at_most(periods[1], "periods[1]", r.capacity, "capacity")) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    const std::size_t m = inputs[0].size();
    // Both rejections return before any allocation or advance, so the state stays unchanged.
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m || inputs[2].size() != m) return IndicatorError::InvalidInputs;
    // Optional outputs are m long when selected and empty otherwise. Empty ones go to advance as
    // null, which picks the bars variant without them.
    common::Outputs out = common::allocate_outputs({m}, sel, {m, m});
    advance(state, periods[0], periods[1], inputs[0].data(), inputs[1].data(), inputs[2].data(), m, out[0].data(),
            out[1].empty() ? nullptr : out[1].data(), out[2].empty() ? nullptr : out[2].data());
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, const Periods& p,
                                                   common::OptionalOutputs sel) {
    const std::size_t n = inputs[0].size();
    const std::uint64_t lp = p.long_period;
    // n > lp makes bar long exist for the warm-up value and leaves n - lp values. Example: with n
    // 10 and long 3, ultosc gets 7 values, one from the warm-up at bar 3 and six from advance over
    // bars 4 .. 9. tr and bp get 9 each, 3 of them from the warm-up.
    ensure(lp >= 1 && n > lp, "ultosc: length check let a short series through");
    common::Outputs out = common::allocate_outputs({n - lp}, sel, {n - 1, n - 1});
    IndicatorState st;
    st.state = State::init_state(inputs, p, out[0], out[1], out[2]);
    st.periods = {p.short_period, p.medium_period};
    // Later bars start after bar long. Their oscillator values follow out[0][0], and their tr and
    // bp values follow positions 0 .. long - 1, which the warm-up filled.
    const std::size_t from = lp + 1;
    advance(st.state, p.short_period, p.medium_period, inputs[0].data() + from, inputs[1].data() + from,
            inputs[2].data() + from, n - from, out[0].data() + 1, out[1].empty() ? nullptr : out[1].data() + lp,
            out[2].empty() ? nullptr : out[2].data() + lp);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // check_then runs the option and length checks and calls compute only when they pass.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p, sel); });
}

}  // namespace kelvox::indicators::ultosc
