/*
 * Computes Chaikin money flow over a ring of [money flow volume, volume] pairs. init_state fills
 * the ring from the first period bars. advance (from raw bars) or slide (from precomputed pairs)
 * then adds each new pair to the two sums, subtracts the pair it overwrites, and writes money flow
 * sum over volume sum. compute chains init_state and advance for a whole series, indicator wraps
 * compute behind the option checks, and batch_indicator continues a saved state. advance and slide
 * need a full ring with its index inside it, and both leave prev_idx on the slot last written.
 */
#include "indicators/chaikinmf/chaikinmf.hpp"

#include <utility>

#include "core/internal_error.hpp"
#include "kernels/packs.hpp"

namespace kelvox::indicators::chaikinmf {

namespace {

// The ring is read and written as plain doubles, two per slot, so the loop
// keeps the two sums in registers of their own. Bar i's money flow volume
// and volume come from `terms(i)`, the output from `ratio` of the sums; each
// caller below is a loop of its own.
template <class Terms, class Ratio>
[[gnu::always_inline]] inline void ring_loop(double* slots, std::uint64_t cap, std::uint64_t& index_io, double& mf_io,
                                             double& vol_io, std::size_t n, double* out, Terms terms, Ratio ratio) {
    std::uint64_t index = index_io;
    double mf_sum = mf_io, vol_sum = vol_io;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [mf, v] = terms(i);
        double* slot = slots + 2 * index;
        // The sums take (new - old) before the slot is overwritten, so slot[0] still holds the bar
        // period back. With cap 3 at index 2, that is bar i - 3. Writing the slot first would add
        // zero.
        mf_sum = mf_sum + (mf - slot[0]);
        vol_sum = vol_sum + (v - slot[1]);
        slot[0] = mf;
        slot[1] = v;
        // Wraps at cap. With cap 3 the index runs 0, 1, 2, 0. With cap 1 it stays 0, and each bar
        // replaces the only slot.
        index = index + 1 == cap ? 0 : index + 1;
        // The ratio follows the update, so out[i] covers the window ending at bar i.
        out[i] = ratio(mf_sum, vol_sum);
    }
    index_io = index;
    mf_io = mf_sum;
    vol_io = vol_sum;
}

[[gnu::noinline]] void bars(double* slots, std::uint64_t cap, std::uint64_t& index_io, double& mf_io, double& vol_io,
                            const double* high, const double* low, const double* close, const double* volume,
                            std::size_t n, double* out) {
    ring_loop(
        slots, cap, index_io, mf_io, vol_io, n, out,
        [=](std::size_t i) { return std::pair{flow_volume(high[i], low[i], close[i], volume[i]), volume[i]}; },
        [](double mf, double vol) { return mf / vol; });
}

// The same ring loop over pairs taken before.
template <bool FlooredVolume>
[[gnu::noinline]] void slide_bars(double* slots, std::uint64_t cap, std::uint64_t& index_io, double& mf_io,
                                  double& vol_io, const double* mfs, const double* vols, std::size_t n, double* out) {
    ring_loop(slots, cap, index_io, mf_io, vol_io, n, out, [=](std::size_t i) { return std::pair{mfs[i], vols[i]}; },
              [](double mf, double vol) {
                  // if constexpr fixes the division at compile time, so neither instantiation
                  // branches on the flag inside the loop.
                  if constexpr (FlooredVolume)
                      return mf / kernels::lane_packs::max_num(vol, range_floor);
                  else
                      return mf / vol;
              });
}

}  // namespace

void slide(IndicatorState& s, const double* mf, const double* volume, std::size_t n, double* out, bool floored_volume) {
    // No bars returns before the ring check, so the state is left as it was.
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals.size() == r.capacity && r.index < r.capacity,
           "chaikinmf: ring unusable for the steady-state step");
    std::uint64_t index = r.index;
    double m = s.sums[0], vol = s.sums[1];
    // The Pair slots are viewed as two doubles each. advance asserts that size.
    double* slots = reinterpret_cast<double*>(r.vals.data());
    if (floored_volume)
        slide_bars<true>(slots, r.capacity, index, m, vol, mf, volume, n, out);
    else
        slide_bars<false>(slots, r.capacity, index, m, vol, mf, volume, n, out);
    s.sums = Pair{m, vol};
    // prev_idx is the slot just written: an index of 0 means the last write wrapped to cap - 1.
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
}

IndicatorState IndicatorState::init_state(const common::Inputs<4>& in, std::uint64_t period) {
    ensure(period >= 1 && in[0].size() >= period && in[1].size() >= period && in[2].size() >= period &&
               in[3].size() >= period,
           "chaikinmf: warm-up needs a period of bars");
    IndicatorState s;
    s.buffer = Ring(period);
    for (std::uint64_t j = 0; j < period; ++j) {
        const Pair e{flow_volume(in[0][j], in[1][j], in[2][j], in[3][j]), in[3][j]};
        s.buffer.push(e);
        // The sums start at zero and add pairs in bar order, so they equal a plain left-to-right
        // sum of the first period pairs.
        s.sums = Pair{s.sums[0] + e[0], s.sums[1] + e[1]};
    }
    return s;
}

void advance(IndicatorState& s, const double* high, const double* low, const double* close, const double* volume,
             std::size_t n, double* out) {
    if (n == 0) return;
    Ring& r = s.buffer;
    ensure(r.capacity >= 1 && r.vals.size() == r.capacity && r.index < r.capacity,
           "chaikinmf: ring unusable for the steady-state step");
    static_assert(sizeof(Pair) == 2 * sizeof(double), "a slot is two doubles");
    std::uint64_t index = r.index;
    double mf = s.sums[0], vol = s.sums[1];
    bars(reinterpret_cast<double*>(r.vals.data()), r.capacity, index, mf, vol, high, low, close, volume, n, out);
    s.sums = Pair{mf, vol};
    r.prev_idx = index == 0 ? r.capacity - 1 : index - 1;
    r.index = index;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto v = json::state_check::check_at_least(buffer.capacity, "capacity", 1)) return v;
    if (auto v = buffer.validate(buffer.capacity)) return v;
    // count must equal capacity because advance and slide treat every slot as a bar inside the
    // window and subtract it when it is overwritten.
    if (auto v = json::state_check::check_equal(buffer.count, "count", buffer.capacity, "capacity")) return v;
    return std::nullopt;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs) {
    const std::size_t m = inputs[0].size();
    if (m == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != m || inputs[2].size() != m || inputs[3].size() != m) return IndicatorError::InvalidInputs;
    // One output per new bar: with a full ring, each new bar completes a window.
    common::Outputs out = common::allocate_outputs({m});
    advance(*this, inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data(), m, out[0].data());
    return out;
}

std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<4>& inputs, std::uint64_t period) {
    const std::size_t n = inputs[0].size();
    // Bars 0 to period - 1 fill the ring, so at least one more bar is needed for an output. For
    // example, n = 10 and period = 3 give 7 outputs from bars 3 to 9.
    ensure(period >= 1 && n > period, "chaikinmf: length check let a short series through");
    common::Outputs out = common::allocate_outputs({n - period});
    IndicatorState st = IndicatorState::init_state(inputs, period);
    // The advance starts at bar period, the first bar whose window drops bar 0.
    advance(st, inputs[0].data() + period, inputs[1].data() + period, inputs[2].data() + period,
            inputs[3].data() + period, n - period, out[0].data());
    return {std::move(out), std::move(st)};
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    // compute runs only when check_then accepts the options and inputs. Otherwise the ensure in
    // compute would stop a short series.
    return options::check_then<Options>(inputs, options,
                                        [&](const Options::Params& p) { return compute(inputs, p.period); });
}

}  // namespace kelvox::indicators::chaikinmf
