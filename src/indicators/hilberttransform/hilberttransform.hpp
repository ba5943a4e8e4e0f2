// Hilbert transform of one series: the roofing filter's values split into
// an in-phase component (the roofing value three bars back) and a quadrature
// component (the seven-tap FIR of the latest seven roofing values). The
// roofing filter warms up over the first max(ss_period, hp_period) inputs,
// the next seven fill the ring of roofing values; n inputs give
// n - max - 7 values of each component, and when selected the roofing
// (n - max) and high-pass (n - hp_period) values.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/highpass/highpass.hpp"
#include "indicators/roofingfilter/roofingfilter.hpp"
#include "core/state_record.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/hilbert_fir.hpp"
#include "math/period.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::indicators::hilberttransform {

inline constexpr std::size_t taps = 7;

using Multipliers = roofingfilter::Multipliers;
using Params = roofingfilter::Params;

// The roofing filter's options; the shortest series is the larger period
// plus eight (the warm-up and the seven bars that fill the ring).
struct Options : roofingfilter::Options {
    static std::uint64_t min_len(const Params& p) { return math::sat_add(p.warm, taps + 1); }
    static math::MinLen min_data(std::span<const double> o) {
        return math::widen(roofingfilter::warm_up_length(o[0], o[1])) + taps + 1;
    }
};

using Ring = ring_buffer::fixed_single_buffer::FixedRingBuffer<double, taps>;

// The roofing values of one step as the FIR reads them: r[k] is the value k
// bars back, r[0] the newest. A push moves every value one bar back.
template <class D>
inline void push(D (&r)[taps], D y) {
    for (std::size_t k = taps - 1; k > 0; --k) r[k] = r[k - 1];
    r[0] = y;
}
template <class D>
inline D in_phase(const D (&r)[taps]) {
    return r[3];
}
template <class D>
inline D quadrature(const D (&r)[taps]) {
    return kernels::hilbert_fir::quadrature(r[0], r[2], r[4], r[6]);
}

struct State {
    Ring buffer;                      // the latest seven roofing values
    roofingfilter::State rf_state;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("rf_state", &State::rf_state));
    }
    json::state_check::Verdict validate() const { return buffer.validate(); }

    // The roofing warm-up over real[0 .. max(ss, hp)), then seven more bars
    // pushed into the ring (index 0, count 7 after). The roofing value of each
    // bar i >= n - R lands at roofing_out[i - (n - R)] and the high-pass value
    // of each bar i >= n - H at highpass_out[i - (n - H)] (R, H: the areas'
    // lengths; empty: nothing written). The series must reach bar max + 6.
    static State init_state(common::Slice real, std::uint64_t ss_count, std::uint64_t hp_count,
                            const Multipliers& m, std::span<double> roofing_out, std::span<double> highpass_out);

    // The ring's values, r[k] the one k bars back.
    std::array<double, taps> by_age() const;
    // Sets the ring's next slot to `index` and writes r[k], the value k bars
    // back, into the slot a push sequence ending there would have put it in;
    // count stays as it is.
    void set_ring(const std::array<double, taps>& r, std::uint64_t index);
};

// Steps over x[0 .. n): in_phase[i], quadrature[i], and when not null
// roofing[i] and highpass[i]. The ring takes each roofing value at its
// index; its count does not change.
void cycle(const double* x, std::size_t n, State& st, const Multipliers& m, double* in_phase, double* quadrature,
           double* roofing, double* highpass);

// {"state": ..., "multipliers": ...}: the record and the roofing step's factors.
struct IndicatorState : core::WithMultipliers<State, Multipliers> {

    // [in_phase, quadrature, roofing, highpass], one value per new input
    // (the optional ones empty when not selected); an empty slice is
    // NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored ring whose index or count lies outside its seven slots is
    // refused, and so are stage multipliers no period makes.
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return roofingfilter::check_multipliers(multipliers);
    }
};

// Outputs [in_phase, quadrature, roofing, highpass] and the state; roofing
// and highpass are optional outputs 0 and 1.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::hilberttransform
