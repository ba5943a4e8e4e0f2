// Adaptive sine wave of one series: each bar the homodyne discriminator's
// period, rounded and kept within [6, the prices stored (at most 50)], sets
// the length n of a one-bin discrete Fourier transform over the n newest
// prices, computed afresh from two constant twiddle tables; the outputs are
// the sine of the bin's phase (+ pi / 2), the sine 45 degrees ahead and, on
// request, the period. The first 22 inputs warm the homodyne state up; n
// inputs give n - 22 outputs.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "kernels/cycle_lanes.hpp"
#include "kernels/homodyne.hpp"
#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/homodynediscriminator/homodynediscriminator.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_mirror_buffer.hpp"

namespace kelvox::indicators::adaptivemsw {

namespace hd = homodynediscriminator;

inline constexpr std::size_t window_capacity = 50;
inline constexpr std::size_t shortest_transform = 6;

// No options; the homodyne warm-up and one value.
using Options = hd::Options;

using PriceBuffer = ring_buffer::fixed_single_buffer::FixedMirrorBuffer<double, window_capacity>;

// Row n - 6 of each table serves the transform length n (6 .. 50): entry i
// (i < n) is the cosine / sine of (2 pi (n - 1 - i)) / n from the C library,
// +0.0 beyond n. Built once, at first use.
struct Twiddles {
    std::array<std::array<double, window_capacity>, window_capacity - shortest_transform + 1> cos, sin;
};
const Twiddles& twiddles();

// The outputs of one bar from its price window (oldest first, `count`
// values, at least 6) and the period sp: the transform length, the bin
// (eight fused partial sums over whole blocks of eight, added in order, the
// rest fused one by one), the phase and its sines.
struct Bar {
    double sine, lead;
};
Bar transform(const double* view, std::size_t count, double sp);

struct State {
    hd::State hd;
    PriceBuffer price_buf;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("hd", &State::hd), json::field("price_buf", &State::price_buf));
    }
    // Ring positions outside their slots, and a price window that could
    // hold fewer than six values at the next bar, are refused.
    json::state_check::Verdict validate() const;

    // The state after inputs 0 .. 22, writing the outputs of input 22 to
    // element 0 of each area (dc_period null: not selected). Fewer than 23
    // values are an internal error.
    static State init_state(common::Slice values, double* sine, double* lead, double* dc_period);
};

// The step over values[0 .. n), output i of each area for value i.
void cycle(const double* values, std::size_t n, State& state, double* sine, double* lead, double* dc_period);

struct IndicatorState {
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("state", &IndicatorState::state)); }
    json::state_check::Verdict validate() const { return state.validate(); }

    // [sine, lead_sine, dc_period] per new value (dc_period empty when not
    // selected); an empty slice is NotEnoughData.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// The adaptive sine wave in the cycle shape (kernels/cycle_lanes.hpp): the
// homodyne's running values as the series record; the step hands out the
// period, and each bar's transform runs on its unit's price window.
struct Shape : kernels::cycle_lanes::OnHomodyne<State> {
    using Lane = State;
    using Options = adaptivemsw::Options;
    using IndicatorState = adaptivemsw::IndicatorState;
    static constexpr std::size_t values = 0, factors = 0, carried = 1, outputs = 3;
    static std::array<double*, 0> fields(State&) { return {}; }
    static std::array<double, 0> constants(const Options::Params&, const State&) { return {}; }

    template <class D, class M>
    static void step(kernels::homodyne::Running<D>& h, std::array<D, 0>&, const std::array<D, 0>&, D x,
                     std::array<D, 1>& y, M m) {
        y[0] = kernels::homodyne::step(h, x, m).smooth_period;
    }
    // V bars of one unit: each price into its window, then the transform at
    // the bar's period (the C library's arctangent and sines on every path).
    template <std::size_t V, class M>
    static void put(State& s, const double* x, const std::array<kernels::lane_packs::Pack<V>, 1>& sp,
                    const std::array<double*, 3>& out) {
        for (std::size_t t = 0; t < V; ++t) {
            const double p = kernels::lane_packs::lane<V>(sp[0], t);
            s.price_buf.push(x[t]);
            const Bar b = transform(s.price_buf.view.data(), static_cast<std::size_t>(s.price_buf.count), p);
            out[0][t] = b.sine;
            out[1][t] = b.lead;
            if (out[2]) out[2][t] = p;
        }
    }
};

// Outputs [sine, lead_sine, dc_period] and the state. No options.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::adaptivemsw
