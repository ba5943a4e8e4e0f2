/*
 * Computes Chaikin volatility on one high/low pair. init_state warms a ring of capacity p over the
 * first 2p - 1 bars, and stream then runs the steady-state step over the rest. Each step
 * overwrites the slot holding the smoothed range p bars back and emits the percentage change
 * against it. indicator checks the options, warms up and streams from bar 2p - 1. batch_indicator
 * continues a saved state on new bars once check_ring accepts the ring, and validate also requires
 * the stored multipliers to be those of the ring's capacity.
 */
#include "indicators/cvi/cvi.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::cvi {

// sat_mul keeps 2p - 1 from overflowing; with p = 3 bars 0 .. 4 are pushed into three slots,
// leaving the smoothed ranges of bars 2, 3, 4 with the oldest at the next write. A series shorter
// than p bars leaves count below capacity, and check_ring refuses such a ring.
Buffer<double> BufferExt::init_state(const common::Inputs<2>& inputs, std::uint64_t p) {
    ensure(p >= 1, "cvi: warm-up needs a period of at least 1");
    Buffer<double> ring(p);
    const auto [alpha, one_minus_alpha] = multipliers(p);
    const std::uint64_t bars = std::min<std::uint64_t>(std::min(inputs[0].size(), inputs[1].size()), math::sat_mul(p, 2) - 1);
    for (std::uint64_t j = 0; j < bars; ++j) {
        const double r = range_of(inputs[0][j], inputs[1][j]);
        // On the first bar the range is smoothed against itself; afterwards prev_idx names the
        // newest pushed value.
        const double prev = ring.count == 0 ? r : ring.vals[ring.prev_idx];
        ring.push(smooth(prev, one_minus_alpha, alpha, r));
    }
    return ring;
}

namespace kernel {
// Every running value a local: a leaf function.
[[gnu::noinline]] void stream_loop(double* vals, std::uint64_t cap, std::uint64_t& index_io, std::uint64_t& prev_io,
                                   const double* high, const double* low, double* out, std::size_t n, double alpha,
                                   double one_minus_alpha) {
    // The positions live in locals through the loop and are written back once after it.
    std::uint64_t index = index_io, prev_idx = prev_io;
    double prev = vals[prev_idx];
    for (std::size_t t = 0; t < n; ++t) {
        // Read before the overwrite: in a full ring the write slot holds the value cap steps back,
        // so with cap 3 bar 5's change is against bar 2's smoothed range.
        const double old = vals[index];
        const double now = smooth(prev, one_minus_alpha, alpha, range_of(high[t], low[t]));
        vals[index] = now;
        prev_idx = index;
        // Wraps without a modulo; index stays below cap.
        index = index + 1 == cap ? 0 : index + 1;
        out[t] = change(now, old);
        prev = now;
    }
    index_io = index;
    prev_io = prev_idx;
}
}  // namespace kernel

void stream(Buffer<double>& ring, const double* high, const double* low, double* out, std::size_t n, double alpha,
            double one_minus_alpha) {
    // An empty call returns before the ring is checked and leaves it untouched.
    if (n == 0) return;
    // The kernel indexes vals[index] and vals[prev_idx] unchecked, so both must lie inside the
    // slots.
    ensure(ring.capacity >= 1 && ring.vals.size() == ring.capacity && ring.index < ring.capacity &&
               ring.prev_idx < ring.capacity,
           "cvi: ring of smoothed ranges unusable");
    kernel::stream_loop(ring.vals.data(), ring.capacity, ring.index, ring.prev_idx, high, low, out, n, alpha,
                        one_minus_alpha);
}

json::state_check::Verdict check_ring(const Buffer<double>& ring) {
    if (auto r = json::state_check::check_at_least(ring.capacity, "capacity", 1)) return r;
    if (auto r = ring.validate(ring.capacity)) return r;
    // The step needs the value cap bars back in every slot, so a partly filled ring is refused.
    if (ring.count != ring.capacity)
        return ring_buffer::buffer::invalid_integer(ring.count, "count " + std::to_string(ring.capacity));
    return std::nullopt;
}

json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = check_ring(state)) return r;
    // The ring holds one slot per bar of the period.
    return json::state_check::check_pair(multiplier, "multiplier", multipliers(state.capacity));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs) {
    // Every refusal below returns before stream runs, so a failed call leaves the state unchanged.
    const std::size_t n = inputs[0].size();
    if (n == 0) return IndicatorError::NotEnoughData;
    if (inputs[1].size() != n) return IndicatorError::InvalidInputs;
    if (check_ring(state)) return IndicatorError::InvalidIndicatorState;
    common::Outputs outputs;
    outputs.emplace_back(n);
    stream(state, inputs[0].data(), inputs[1].data(), outputs[0].data(), n, multiplier[0], multiplier[1]);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const std::size_t len = inputs[0].size();
    // len >= trunc(2v) >= 2p, so at least one output.
    ensure(p >= 1 && len >= math::sat_mul(p, 2), "cvi: length check let a short series through");

    IndicatorState s;
    s.state = BufferExt::init_state(inputs, p);
    s.multiplier = multipliers(p);
    // The warm-up consumed bars 0 .. 2p - 2, so the outputs start at bar 2p - 1: len 20 with p =
    // 10 gives one value.
    const std::size_t start = 2 * p - 1;
    common::Outputs outputs;
    outputs.emplace_back(len - start);
    stream(s.state, inputs[0].data() + start, inputs[1].data() + start, outputs[0].data(), len - start,
           s.multiplier[0], s.multiplier[1]);
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::cvi
