/*
 * Runs the Hilbert transform over a series. The input goes through the roofing filter's high-pass
 * and smoother step, each roofing value is pushed into a seven-value ring, and in-phase and
 * quadrature are read from that ring. init_state warms up the roofing state and fills the ring.
 * cycle then steps the remaining bars and writes the state back, so a later batch call continues
 * where the first left off. State::by_age and set_ring convert between the ring's slot layout and
 * an age-ordered array, which both the step loop and the lane finish rely on.
 */
#include "indicators/hilberttransform/hilberttransform.hpp"

#include <algorithm>

#include "core/internal_error.hpp"

namespace kelvox::indicators::hilberttransform {

std::array<double, taps> State::by_age() const {
    std::array<double, taps> r{};
    // Age 1 is the newest value, so r[0] gets the last roofing value pushed.
    for (std::size_t k = 0; k < taps; ++k) r[k] = buffer.at_age(k + 1);
    return r;
}

void State::set_ring(const std::array<double, taps>& r, std::uint64_t index) {
    // An index of taps or more would make slot_of_age point outside the seven slots.
    ensure(index < taps, "hilberttransform: ring index outside its slots");
    buffer.index = index;
    for (std::size_t k = 0; k < taps; ++k) buffer.vals[buffer.slot_of_age(k + 1)] = r[k];
}

namespace {
// The step loop as a leaf, the optional stores compiled in or out. The
// ring's values move through registers, newest first; the smoother keeps
// its own last two values and previous input, as a restored state may
// hold them apart from the ring.
template <bool Roof, bool Hp>
[[gnu::noinline]] void run(const double* x, std::size_t n, State& st, const Multipliers& m, double* in_phase_out,
                           double* quadrature_out, double* roofing, double* highpass) {
    // The roofing factors are derived once per call, outside the loop.
    const roofingfilter::Factors<double> f = roofingfilter::factors<double>(m);
    const double gain = m.second[1];
    const std::array<double, taps> held = st.by_age();
    double r[taps];
    for (std::size_t k = 0; k < taps; ++k) r[k] = held[k];
    auto& rf = st.rf_state;
    // The step works on local copies. They are written back to the state only after the loop, at
    // the end of the function.
    double hp = rf.hp_state.y1, prev = rf.hp_state.prev_real, ss_prev = rf.ss_state.prev_real;
    double y1 = rf.ss_state.y1, y2 = rf.ss_state.y2;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = highpass::change_term(x[i], prev, gain);
        // The step updates hp, y1 and y2 in place; hp is the new high-pass value that gets stored
        // below.
        const double y = roofingfilter::step(hp, y1, y2, ss_prev, t, f);
        push(r, y);
        in_phase_out[i] = in_phase(r);
        quadrature_out[i] = quadrature(r);
        if constexpr (Roof) roofing[i] = y;
        if constexpr (Hp) highpass[i] = hp;
        // The smoother's previous input becomes the high-pass value just produced, for use by the
        // next bar.
        ss_prev = hp;
        prev = x[i];
    }
    rf.hp_state = {hp, prev};
    rf.ss_state = {y1, y2, ss_prev};
    std::array<double, taps> now{};
    for (std::size_t k = 0; k < taps; ++k) now[k] = r[k];
    // Each bar advances the ring by one slot. Taking n modulo taps first keeps the sum small, so a
    // large n cannot overflow it.
    st.set_ring(now, (st.buffer.index + n % taps) % taps);
}
}  // namespace

void cycle(const double* x, std::size_t n, State& st, const Multipliers& m, double* in_phase_out,
           double* quadrature_out, double* roofing, double* highpass) {
    // With no input, nothing is stepped and the state stays as it was.
    if (n == 0) return;
    ensure(st.buffer.index < taps, "hilberttransform: ring index outside its slots");
    // The four branches select a run instantiation, so a store to an output the caller did not ask
    // for is never compiled into the loop.
    if (roofing && highpass)
        run<true, true>(x, n, st, m, in_phase_out, quadrature_out, roofing, highpass);
    else if (roofing)
        run<true, false>(x, n, st, m, in_phase_out, quadrature_out, roofing, nullptr);
    else if (highpass)
        run<false, true>(x, n, st, m, in_phase_out, quadrature_out, nullptr, highpass);
    else
        run<false, false>(x, n, st, m, in_phase_out, quadrature_out, nullptr, nullptr);
}

State State::init_state(common::Slice real, std::uint64_t ss_count, std::uint64_t hp_count, const Multipliers& m,
                        std::span<double> roofing_out, std::span<double> highpass_out) {
    const std::uint64_t w = std::max(ss_count, hp_count);
    const std::size_t len = real.size();
    // The warm-up needs w bars for the roofing filter plus seven more to fill the ring. The check
    // is written as len - w >= taps so that it cannot underflow.
    ensure(w < len && len - w >= taps, "hilberttransform: warm-up needs max + 7 values");
    ensure(roofing_out.size() <= len && highpass_out.size() <= len, "hilberttransform: output areas too long");
    State s;
    s.rf_state = roofingfilter::State::init_state(real, ss_count, hp_count, m, highpass_out);
    const roofingfilter::Factors<double> f = roofingfilter::factors<double>(m);
    // The output areas end at the series' end. For example, with len 100 and a roofing area of 52,
    // bar 48 lands at roofing_out[0].
    const std::size_t first_roof = len - roofing_out.size(), first_hp = len - highpass_out.size();
    auto& rf = s.rf_state;
    // Steps bars w .. w + 6. This is the same step that run performs, except that state fields are
    // written back after every bar.
    for (std::size_t i = static_cast<std::size_t>(w); i < w + taps; ++i) {
        const double t = highpass::change_term(real[i], rf.hp_state.prev_real, m.second[1]);
        double hp = rf.hp_state.y1;
        const double y = roofingfilter::step(hp, rf.ss_state.y1, rf.ss_state.y2, rf.ss_state.prev_real, t, f);
        rf.hp_state = {hp, real[i]};
        rf.ss_state.prev_real = hp;
        s.buffer.push(y);
        if (i >= first_roof) roofing_out[i - first_roof] = y;
        if (i >= first_hp) highpass_out[i - first_hp] = hp;
    }
    return s;
}

Result<common::Outputs> IndicatorState::batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel) {
    const common::Slice x = inputs[0];
    // An empty slice returns before anything is allocated or stepped.
    if (x.empty()) return IndicatorError::NotEnoughData;
    const std::size_t n = x.size();
    // Each optional output, when selected, gets one value per new input, just like the two
    // components.
    common::Outputs outputs = common::allocate_outputs({n, n}, sel, {n, n});
    cycle(x.data(), n, state, multipliers, outputs[0].data(), outputs[1].data(),
          outputs[2].empty() ? nullptr : outputs[2].data(), outputs[3].empty() ? nullptr : outputs[3].data());
    return outputs;
}

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel) {
    // NaN fails the range tests: a NaN period is the caller's mistake.
    const auto checked = options::check<Options>(inputs, options);
    if (!checked) return checked.error();
    const Params& p = checked.value();
    const std::uint64_t w = p.warm, hp = p.hp;
    const common::Slice x = inputs[0];
    // Options::check requires at least warm + 8 values, so steady is at least 1. For example, n
    // 100 with warm 48 gives steady 45.
    const std::size_t n = x.size(), steady = n - w - taps;
    // Roofing starts at bar warm and high-pass at bar hp_period, so their lengths are n - warm and
    // n - hp.
    common::Outputs outputs = common::allocate_outputs({steady, steady}, sel, {n - w, n - hp});
    std::span<double> roof(outputs[2].data(), outputs[2].size()), hpo(outputs[3].data(), outputs[3].size());
    State s = State::init_state(x, p.ss, hp, p.multipliers, roof, hpo);
    cycle(x.data() + w + taps, steady, s, p.multipliers, outputs[0].data(), outputs[1].data(),
          roof.empty() ? nullptr : roof.data() + taps, hpo.empty() ? nullptr : hpo.data() + (w + taps - hp));
    return std::pair{std::move(outputs), IndicatorState{s, p.multipliers}};
}

}  // namespace kelvox::indicators::hilberttransform
