/*
 * Computes the vortex up and down lines over a window of period bars, optionally with each bar's
 * true range. The window keeps two rings, true ranges and pairs of movements, which init_state
 * fills from bars 0 .. period and which stay full afterwards. advance then replaces one slot per
 * bar, moves the running sums by new minus old, and divides the movement sums by the true-range
 * sum. compute chains the seed and advance over one series, and batch_indicator continues a kept
 * state.
 */
#include "indicators/vortex/vortex.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"

namespace kelvox::indicators::vortex {

namespace {

// One instantiation per range form and per whether true ranges are written, so neither choice is
// tested per bar; position and sums live in locals and are stored back once after the loop.
template <Range R, bool WithTr>
[[gnu::noinline]] void bars(double* trv, Pair* vmv, std::uint64_t cap, std::uint64_t& index_io, IndicatorState& s,
                            const double* high, const double* low, const double* close, std::size_t n, double* up,
                            double* down, double* tr) {
    std::uint64_t index = index_io;
    lp::Pack<2> vm_sums = pack_of(s.vm_sums), plh = pack_of(s.prev_low_high);
    double pc = s.prev_close, tr_sum = s.tr_sum;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = kernels::true_range::by<R>(high[i], low[i], pc);
        const lp::Pack<2> vm = movements(high[i], low[i], plh);
        const double old_t = trv[index];
        const lp::Pack<2> old_vm = pack_of(vmv[index]);
        trv[index] = t;
        lp::store<2>(vmv[index].data(), vm);
        // Sliding by the difference holds only because every slot is inside the window, which the
        // seed and validate's count == capacity check ensure.
        tr_sum = tr_sum + (t - old_t);
        vm_sums = vm_sums + (vm - old_vm);
        const lp::Pack<2> vi = vm_sums / lp::broadcast<2>(tr_sum);
        up[i] = vi[0];
        down[i] = vi[1];
        if constexpr (WithTr) tr[i] = t;
        index = index + 1 == cap ? 0 : index + 1;
        // The previous pair keeps low first, as create stores it, for the next bar's movements.
        plh = lp::Pack<2>{low[i], high[i]};
        pc = close[i];
    }
    index_io = index;
    s.vm_sums = pair_of(vm_sums);
    s.prev_low_high = pair_of(plh);
    s.prev_close = pc;
    s.tr_sum = tr_sum;
}

}  // namespace

IndicatorState IndicatorState::create(std::uint64_t period, double high0, double low0, double close0) {
    IndicatorState s;
    s.buffer = Window(period);
    s.prev_low_high = Pair{low0, high0};
    s.prev_close = close0;
    return s;
}

// Bar 0 only supplies the previous high, low and close; bars 1 .. period fill the window using the
// distances form of true range, whatever range compute later uses, and write it to tr[0 .. period
// - 1] when tr is given. Period 3 reads bars 0 .. 3.
IndicatorState IndicatorState::init_state(const common::Inputs<3>& in, std::uint64_t period, std::span<double> tr) {
    ensure(period >= 1 && std::min({in[0].size(), in[1].size(), in[2].size()}) > period &&
               (tr.empty() || tr.size() >= period),
           "vortex: warm-up needs period + 1 bars");
    IndicatorState s = create(period, in[0][0], in[1][0], in[2][0]);
    for (std::uint64_t i = 1; i <= period; ++i) {
        const double t = kernels::true_range::by_distances(in[0][i], in[1][i], s.prev_close);
        const lp::Pack<2> vm = movements(in[0][i], in[1][i], pack_of(s.prev_low_high));
        s.buffer.push(t, pair_of(vm));
        s.tr_sum = s.tr_sum + t;
        s.vm_sums = pair_of(pack_of(s.vm_sums) + vm);
        if (!tr.empty()) tr[i - 1] = t;
        s.prev_low_high = Pair{in[1][i], in[0][i]};
        s.prev_close = in[2][i];
    }
    return s;
}

void advance(IndicatorState& s, const double* high, const double* low, const double* close, std::size_t n,
             double* up, double* down, double* tr, Range range) {
    // No bars returns before the window checks, leaving the state as it was.
    if (n == 0) return;
    Window& w = s.buffer;
    ensure(w.capacity >= 1 && w.vecs.first.size() == w.capacity && w.vecs.second.size() == w.capacity &&
               w.index < w.capacity,
           "vortex: window unusable for the steady-state step");
    std::uint64_t index = w.index;
    auto run = [&](auto f) {
        f(w.vecs.first.data(), w.vecs.second.data(), w.capacity, index, s, high, low, close, n, up, down, tr);
    };
    if (range == Range::Extremes)
        tr ? run(bars<Range::Extremes, true>) : run(bars<Range::Extremes, false>);
    else
        tr ? run(bars<Range::Distances, true>) : run(bars<Range::Distances, false>);
    // The newest slot is the one before the next write: capacity 3 ending at index 0 gives
    // prev_idx 2.
    w.prev_idx = index == 0 ? w.capacity - 1 : index - 1;
    w.index = index;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_at_least(buffer.capacity, "capacity", 1)) return v;
    if (auto v = buffer.validate(buffer.capacity)) return v;
    if (auto v = json::state_check::check_equal(buffer.count, "count", buffer.capacity, "capacity")) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    // A continued state gives one up and one down per bar; an unselected true-range output is
    // empty, and advance then gets null and writes none.
    common::Outputs out = common::allocate_outputs({n, n}, sel, {n});
    advance(*this, inputs[0].data(), inputs[1].data(), inputs[2].data(), n, out[0].data(), out[1].data(),
            out[2].empty() ? nullptr : out[2].data());
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Range range) {
    const std::size_t n = inputs[0].size();
    ensure(p >= 1 && n > p, "vortex: length check let a short series through");
    // With n = 10 and period 3, up and down get 6 values, one per bar after the seed's bars 0 ..
    // 3; the true range gets 9, three from the seed and six from advance at offset 3.
    common::Outputs out = common::allocate_outputs({n - p - 1, n - p - 1}, sel, {n - 1});
    IndicatorState st = IndicatorState::init_state(inputs, p, out[2]);
    const std::size_t from = p + 1;
    advance(st, inputs[0].data() + from, inputs[1].data() + from, inputs[2].data() + from, n - from, out[0].data(),
            out[1].data(), out[2].empty() ? nullptr : out[2].data() + p, range);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p.period, sel); });
}

}  // namespace kelvox::indicators::vortex
