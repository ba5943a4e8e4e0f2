/*
 * Computes the rolling deviation of simple returns over p returns. init_state turns the first p +
 * 1 inputs into p returns, holds them in a ring and keeps their sum and sum of squares. stream
 * then slides one return per new input, replacing the oldest, and writes output_of for each step.
 * indicator seeds from x[0] .. x[p] and streams the rest; batch_indicator streams new values from
 * a stored state after checking its ring.
 */
#include "indicators/volatility/volatility.hpp"

#include "core/internal_error.hpp"

namespace kelvox::indicators::volatility {

State State::init_state(std::span<const double> real, std::uint64_t p) {
    // p returns need p + 1 prices, so real.size() must exceed p.
    ensure(p >= 1 && real.size() > p, "volatility: seed needs period + 1 values");
    State st;
    st.buffer = Buffer<double>(p);
    double sum = 0.0, sum_sq = 0.0;
    for (std::size_t i = 1; i <= p; ++i) {
        // A simple return: a move from 100 to 102 gives 0.02.
        double r = real[i] / real[i - 1];
        r = r - 1.0;
        st.buffer.push(r);
        sum = sum + r;
        sum_sq = sum_sq + r * r;
    }
    st.stddev_state = stddev::State{sum, sum_sq};
    st.prev_real = real[p];
    return st;
}

namespace kernel {
// The streaming loop with every running value a local: a leaf function.
[[gnu::noinline]] void stream_loop(double* vals, std::uint64_t cap, std::uint64_t& index_io, double& sum_io,
                                   double& sum_sq_io, double& prev_io, const double* x, double* out, std::size_t n,
                                   double m) {
    std::uint64_t index = index_io;
    double sum = sum_io, sum_sq = sum_sq_io, prev = prev_io;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = (x[i] - prev) / prev;
        // The ring is full, so the slot about to be overwritten holds the return from p steps ago,
        // which is the value that leaves the window.
        const double old = vals[index];
        vals[index] = r;
        index = index + 1 == cap ? 0 : index + 1;
        stddev::slide(sum, sum_sq, r, old);
        out[i] = output_of(sum, sum_sq, m);
        prev = x[i];
    }
    index_io = index;
    sum_io = sum;
    sum_sq_io = sum_sq;
    prev_io = prev;
}
}  // namespace kernel

void stream(State& st, const double* x, double* out, std::size_t n, double multiplier) {
    if (n == 0) return;
    Buffer<double>& b = st.buffer;
    // The loop indexes vals directly, so the ring must be full-sized and its index in range.
    ensure(b.capacity >= 1 && b.vals.size() == b.capacity && b.index < b.capacity,
           "volatility: ring of returns unusable");
    std::uint64_t index = b.index;
    kernel::stream_loop(b.vals.data(), b.capacity, index, st.stddev_state.sum, st.stddev_state.sum_sq, st.prev_real, x,
                        out, n, multiplier);
    // The slot of the newest return is the one before the next write.
    b.prev_idx = index == 0 ? b.capacity - 1 : index - 1;
    b.index = index;
}

json::state_check::Verdict check_ring(const Buffer<double>& ring) {
    if (auto r = json::state_check::check_at_least(ring.capacity, "capacity", 1)) return r;
    if (auto r = ring.validate(ring.capacity)) return r;
    // stream treats every slot as a live return, so only a full ring is accepted.
    if (ring.count != ring.capacity)
        return ring_buffer::buffer::invalid_integer(ring.count, "count " + std::to_string(ring.capacity));
    return std::nullopt;
}

// The ring's capacity is the period: the multiplier must be its reciprocal.
json::state_check::Verdict IndicatorState::validate() const {
    if (auto r = check_ring(state.buffer)) return r;
    return json::state_check::check_value(multiplier, "multiplier", multiplier_for(state.buffer.capacity));
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs) {
    const common::Slice x = inputs[0];
    // Both rejections come before stream, so the stored state stays untouched.
    if (x.empty()) return IndicatorError::NotEnoughData;
    if (check_ring(state.buffer)) return IndicatorError::InvalidIndicatorState;
    common::Outputs outputs;
    outputs.emplace_back(x.size());
    stream(state, x.data(), outputs[0].data(), x.size(), multiplier);
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs) {
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const std::uint64_t p = checked->period;
    const common::Slice x = inputs[0];

    IndicatorState s;
    s.state = State::init_state(x, p);
    s.multiplier = multiplier_for(p);
    // The seed consumes x[0] .. x[p] and outputs nothing, so one value comes out per input from
    // x[p + 1]. With 10 inputs and p = 3 that is 6 values.
    const std::size_t n_out = x.size() - p - 1;
    common::Outputs outputs;
    outputs.emplace_back(n_out);
    stream(s.state, x.data() + p + 1, outputs[0].data(), n_out, s.multiplier);
    return std::pair{std::move(outputs), std::move(s)};
}

}  // namespace kelvox::indicators::volatility
