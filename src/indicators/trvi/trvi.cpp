/*
 * Computes TRVI, the percent change of an EMA of true range against the EMA of p bars before,
 * which is held in a ring of the last p EMAs. State::init_state fills the ring over bars 1 through
 * 2p - 2, and cycle then advances it bar by bar. compute runs a full series from bar 2p - 1, and
 * batch_indicator continues a stored state on new bars. validate checks that a stored ring and its
 * multipliers agree with the ring's capacity, which is the period.
 */
#include "indicators/trvi/trvi.hpp"

#include <algorithm>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::trvi {

namespace lp = kernels::lane_packs;

State State::init_state(const common::Inputs<3>& in, std::uint64_t p, std::span<double> tr, std::span<double> ema) {
    // Bar 0 supplies only the previous close, so the close series must not be empty.
    ensure(p >= 1 && !in[2].empty(), "trvi: warm-up needs a period and a first close");
    const std::size_t n = in[0].size();
    ensure(std::min({in[0].size(), in[1].size(), in[2].size()}) >= 2 * p - 1 && tr.size() <= n && ema.size() <= n,
           "trvi: warm-up needs 2P - 1 bars");
    State s;
    s.buffer = Ring(p);
    s.prev_close = in[2][0];
    const auto [alpha, beta] = multipliers_for(p);
    Ring& r = s.buffer;
    // Bars 1 through 2p - 2 are pushed. For example, p = 3 pushes four EMAs, leaving the ring full
    // for the first steady bar 5.
    for (std::uint64_t j = 1; j + 1 < 2 * p; ++j) {
        const double t = kernels::true_range::by_distances(in[0][j], in[1][j], s.prev_close);
        // The first EMA starts from the true range itself, since no earlier EMA exists.
        const double previous = r.count == 0 ? t : r.vals[r.prev_idx];
        const double e = lp::fma(previous, beta, alpha * t);
        r.push(e);
        // Optional outputs cover the series' last bars: an output of length L holds bars n - L
        // onward, so only warm-up bars in that tail are written.
        if (!tr.empty() && j >= n - tr.size()) tr[j - (n - tr.size())] = t;
        if (!ema.empty() && j >= n - ema.size()) ema[j - (n - ema.size())] = e;
        s.prev_close = in[2][j];
    }
    return s;
}

namespace {

template <Range R>
[[gnu::noinline]] void bars(double* vals, std::uint64_t cap, std::uint64_t& index_io, std::uint64_t& prev_io,
                            double& pc_io, const double* high, const double* low, const double* close, std::size_t n,
                            double* out, const Optional& opt, double alpha, double beta) {
    // Ring index, last EMA and previous close are kept in locals through the loop and written back
    // at the end.
    std::uint64_t index = index_io;
    double prev = vals[prev_io];
    double pc = pc_io;
    auto bar = [&](std::size_t j, double t) {
        // The slot about to be overwritten holds the EMA from p pushes back, the base of the
        // percent change.
        const double old = vals[index];
        const double e = lp::fma(prev, beta, alpha * t);
        vals[index] = e;
        index = index + 1 == cap ? 0 : index + 1;
        prev = e;
        out[j] = ((e - old) / old) * 100.0;
        if (opt.tr) opt.tr[j] = t;
        if (opt.ema && j >= opt.skip) opt.ema[j - opt.skip] = e;
    };
    // Distances compares each bar with the running close. Extremes reads the close array directly,
    // except for bar 0, which uses the stored close.
    if constexpr (R == Range::Distances) {
        for (std::size_t j = 0; j < n; ++j) {
            bar(j, kernels::true_range::by_distances(high[j], low[j], pc));
            pc = close[j];
        }
    } else {
        // Two bars' true ranges at a time, each against the close before it,
        // with compares and selects (a branch on the prices mispredicts on
        // most series).
        bar(0, kernels::true_range::by_extremes(high[0], low[0], pc));
        std::size_t j = 1;
        for (; j + 2 <= n; j += 2) {
            const lp::Pack<2> t = kernels::true_range::by_extremes(lp::load<2>(high + j), lp::load<2>(low + j),
                                                                   lp::load<2>(close + j - 1));
            bar(j, lp::lane<2>(t, 0));
            bar(j + 1, lp::lane<2>(t, 1));
        }
        for (; j < n; ++j) bar(j, kernels::true_range::by_extremes(high[j], low[j], close[j - 1]));
        // n is at least 1 here because cycle returns on zero bars.
        pc = close[n - 1];
    }
    // prev_idx points at the slot just written, wrapping from 0 to cap - 1.
    prev_io = index == 0 ? cap - 1 : index - 1;
    index_io = index;
    pc_io = pc;
}

}  // namespace

void cycle(State& s, const double* high, const double* low, const double* close, std::size_t n, double* out,
           const Optional& opt, double alpha, double beta, Range range) {
    // Zero bars leave the state unchanged, which also keeps close[n - 1] from being read.
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals.size() == r.capacity && r.index < r.capacity && r.prev_idx < r.capacity,
           "trvi: ring unusable for the steady-state step");
    if (range == Range::Extremes)
        bars<Range::Extremes>(r.vals.data(), r.capacity, r.index, r.prev_idx, s.prev_close, high, low, close, n, out,
                              opt, alpha, beta);
    else
        bars<Range::Distances>(r.vals.data(), r.capacity, r.index, r.prev_idx, s.prev_close, high, low, close, n,
                               out, opt, alpha, beta);
}

json::state_check::Verdict IndicatorState::validate() const {
    const Ring& r = state.buffer;
    // Capacity comes first: the ring check and the multiplier comparison both depend on it.
    if (auto v = json::state_check::check_at_least(r.capacity, "capacity", 1)) return v;
    if (auto v = r.validate(r.capacity)) return v;
    // The ring's capacity is the period.
    return json::state_check::check_pair(multiplier, "multiplier", multipliers_for(r.capacity));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel) {
    if (auto st = common::validate_inputs(inputs, 1); !st) return st.error();
    const std::size_t n = inputs[0].size();
    // Every new bar gives one value in each output, so all three outputs have length n.
    common::Outputs out = common::allocate_outputs({n}, sel, {n, n});
    const Optional opt{out[1].empty() ? nullptr : out[1].data(), out[2].empty() ? nullptr : out[2].data(), 0};
    cycle(state, inputs[0].data(), inputs[1].data(), inputs[2].data(), n, out[0].data(), opt, multiplier[0],
          multiplier[1]);
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Range range) {
    const std::size_t n = inputs[0].size();
    // Needs 2p - 1 warm-up bars plus at least one steady bar.
    ensure(p >= 1 && n >= 2 * p, "trvi: length check let a short series through");
    const std::size_t from = 2 * p - 1;
    // tr covers bars 1 onward (n - 1 values) and ema covers bars p + 1 onward (n - p - 1 values).
    common::Outputs out = common::allocate_outputs({n - from}, sel, {n - 1, n - p - 1});
    IndicatorState st;
    st.state = State::init_state(inputs, p, out[1], out[2]);
    st.multiplier = multipliers_for(p);
    // The last n - 2P + 1 slots of tr and ema; period 1's ema is one
    // shorter, so its first steady EMA is not written.
    const std::size_t skip = p == 1 ? 1 : 0;
    // Steady bar 2p - 1 lands at tr index 2p - 2 and, for p of 2 or more, at ema index p - 2. For
    // p = 1 the ema index would be -1, so that first value is skipped.
    const Optional opt{out[1].empty() ? nullptr : out[1].data() + (from - 1),
                       out[2].empty() ? nullptr : out[2].data() + (p == 1 ? 0 : p - 2), skip};
    cycle(st.state, inputs[0].data() + from, inputs[1].data() + from, inputs[2].data() + from, n - from,
          out[0].data(), opt, st.multiplier[0], st.multiplier[1], range);
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // compute runs only after the options and lengths pass the check.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p.period, sel); });
}

}  // namespace kelvox::indicators::trvi
