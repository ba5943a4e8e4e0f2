// Homodyne discriminator of one series: the dominant cycle period in bars.
// Each bar smooths the price (4-3-2-1), detrends it with the seven-tap
// Hilbert FIR scaled by a gain that follows the previous period, splits the
// detrender into I1 and Q1, advances both by 90 degrees with the same FIR,
// multiplies the smoothed phasor I2 + jQ2 with the previous one and turns
// the phase advance (an arctangent) into a period, limited against the
// previous one and to [6, 50] and smoothed twice. The first 22 inputs fill
// the windows (the full step runs first on input 21); n inputs give n - 22
// outputs, the first for input 22. MAMA, the instantaneous trendline and the
// other cycle indicators embed the state and run the same step first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/hilbert_fir.hpp"
#include "math/lane_vector.hpp"
#include "math/period.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::indicators::homodynediscriminator {

inline constexpr std::size_t input_count = 1;
// Inputs the windows take before the first output.
inline constexpr std::size_t warm_up_length = 22;

// No options; the shortest series is the warm-up and one value. The
// indicators that run the homodyne warm-up before their first output (the
// adaptive sine wave, the instantaneous trendline) share these facts.
struct Options {
    static constexpr std::size_t count = 0;
    struct Params {};
    static bool valid(std::span<const double>) { return true; }
    static Params parse(std::span<const double>) { return {}; }
    static std::uint64_t min_len(const Params&) { return warm_up_length + 1; }
    static math::MinLen min_data(std::span<const double>) { return warm_up_length + 1; }
};

template <class T, std::size_t N>
using Ring = ring_buffer::fixed_single_buffer::FixedRingBuffer<T, N>;

// The running values as the step works on them, for one series (D = double)
// or for lanes (D = LaneVector<L>, one position per ring for all lanes).
// Each ring keeps every slot twice, at s and s + N, so that the values by
// age are read without wrapping.
template <class D, std::size_t N>
struct AgeRing {
    D vals[2 * N]{};
    std::size_t pos = 0;  // the slot of the next write

    void push(const D& x) {
        vals[pos] = x;
        vals[pos + N] = x;
        pos = pos + 1 == N ? 0 : pos + 1;
    }
    // The value k bars back, k = 0 the newest.
    const D& back(std::size_t k) const { return vals[pos + N - 1 - k]; }
    void set_slot(std::size_t s, const D& x) { vals[s] = vals[s + N] = x; }
};

template <class D>
struct Running {
    AgeRing<D, 4> price;
    AgeRing<D, 7> smooth, detrender, i1, q1;
    D i2_prev{}, q2_prev{}, re_prev{}, im_prev{}, period{}, smooth_period{};
};

// What one step yields besides its new state: the dominant-cycle period and
// the step's in-phase and quadrature components (MAMA reads them).
template <class D>
struct Step {
    D smooth_period, i1, q1;
};

template <class D>
inline D fir(const AgeRing<D, 7>& r) {
    return kernels::hilbert_fir::quadrature(r.back(0), r.back(2), r.back(4), r.back(6));
}

template <class D>
inline D smoothed_price(const AgeRing<D, 4>& p) {
    using math::fma;
    return (fma(p.back(0), D(4.0), D(3.0) * p.back(1)) + fma(p.back(2), D(2.0), p.back(3))) * D(0.1);
}

// The detrender and the components from the gain g: pushes the detrender,
// I1 and Q1, and returns (I1, Q1).
template <class D>
inline std::pair<D, D> components(Running<D>& s, const D& g) {
    s.detrender.push(g * fir(s.smooth));
    const D q1 = g * fir(s.detrender);
    const D i1 = s.detrender.back(3);
    s.i1.push(i1);
    s.q1.push(q1);
    return {i1, q1};
}

// The rest of a step after the components: the advanced phasor, the
// homodyne product and the period. `atan` is the C library's on the
// single-series path, math::lane_atan in lanes.
template <class D, class Atan>
inline D finish(Running<D>& s, const D& g, const D& i1, const D& q1, Atan&& atan) {
    using math::fma;
    const D ji = g * fir(s.i1);
    const D jq = g * fir(s.q1);
    const D i2 = fma(D(0.2), i1 - jq, D(0.8) * s.i2_prev);
    const D q2 = fma(D(0.2), q1 + ji, D(0.8) * s.q2_prev);
    const D re = fma(D(0.2), fma(s.i2_prev, i2, s.q2_prev * q2), D(0.8) * s.re_prev);
    const D im = fma(D(0.2), fma(s.q2_prev, i2, -(s.i2_prev * q2)), D(0.8) * s.im_prev);
    s.i2_prev = i2;
    s.q2_prev = q2;
    s.re_prev = re;
    s.im_prev = im;
    const D prev = s.period;
    // A zero part (either sign) keeps the previous period; a NaN takes the
    // arctangent and gives a NaN candidate, which the limits replace.
    const D candidate = math::select((im == D(0.0)) | (re == D(0.0)), prev, D(6.283185307179586) / atan(im / re));
    D c = math::min_num(candidate, D(1.5) * prev);
    c = math::max_num(c, D(0.67) * prev);
    c = math::select(c < D(6.0), D(6.0), c);
    c = math::select(c > D(50.0), D(50.0), c);
    s.period = fma(c, D(0.2), D(0.8) * prev);
    s.smooth_period = fma(s.period, D(0.33), D(0.67) * s.smooth_period);
    return s.smooth_period;
}

// One full step on the value v.
template <class D, class Atan>
inline Step<D> step(Running<D>& s, const D& v, Atan&& atan) {
    const D g = math::fma(s.period, D(0.075), D(0.54));
    s.price.push(v);
    s.smooth.push(smoothed_price(s.price));
    const auto [i1, q1] = components(s, g);
    return {finish(s, g, i1, q1, atan), i1, q1};
}

struct State {
    Ring<double, 4> price_buf;
    Ring<double, 7> smooth_buf;
    Ring<double, 7> detrender_buf;
    Ring<math::LaneVector<2>, 7> iq1_buf;  // lane 0: I1, lane 1: Q1
    double i2_prev = 0.0;
    double q2_prev = 0.0;
    double re_prev = 0.0;
    double im_prev = 0.0;
    double period = 0.0;
    double smooth_period = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(
            json::field("price_buf", &State::price_buf), json::field("smooth_buf", &State::smooth_buf),
            json::field("detrender_buf", &State::detrender_buf), json::field("iq1_buf", &State::iq1_buf),
            json::field("i2_prev", &State::i2_prev), json::field("q2_prev", &State::q2_prev),
            json::field("re_prev", &State::re_prev), json::field("im_prev", &State::im_prev),
            json::field("period", &State::period), json::field("smooth_period", &State::smooth_period));
    }
    // A restored ring whose index or count lies outside its slots is refused.
    json::state_check::Verdict validate() const;

    // The state after the first 22 values (the full step on value 21). Fewer
    // values are an internal error.
    static State init_state(common::Slice values);

    // The running values in step form (rings in slot order, at their index),
    // and back: store keeps the counts, writes the slots and the indices.
    Running<double> load() const;
    void store(const Running<double>& r);
};

// The step over values[0 .. n) on one series, out[i] the dc_period of value i.
void cycle(const double* values, std::size_t n, State& state, double* out);

struct IndicatorState {
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("state", &IndicatorState::state)); }
    json::state_check::Verdict validate() const { return state.validate(); }

    // One dc_period per new value; an empty slice is NotEnoughData (state unchanged).
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// Outputs [dc_period] and the state. No options; the selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::homodynediscriminator
