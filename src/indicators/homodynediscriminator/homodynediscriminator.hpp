// Homodyne discriminator of one series: the dominant cycle period in bars,
// by the bar step of kernels/homodyne.hpp. The first 22 inputs fill the
// windows (the full step runs first on input 21); n inputs give n - 22
// outputs, the first for input 22. MAMA, the instantaneous trendline and the
// other cycle indicators embed the state and run the same step first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/homodyne.hpp"
#include "math/period.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"

namespace kelvox::indicators::homodynediscriminator {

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

// One bar's [I1, Q1], a slot of the state's ring of pairs: written as the
// array of its two values, read as exactly two numbers.
struct Pair {
    double i1 = 0.0, q1 = 0.0;
    bool operator==(const Pair&) const = default;
};

}  // namespace kelvox::indicators::homodynediscriminator

namespace kelvox::json {
template <>
struct Codec<indicators::homodynediscriminator::Pair> {
    static void write(std::string& out, const indicators::homodynediscriminator::Pair& p) {
        json::write(out, std::array<double, 2>{p.i1, p.q1});
    }
    static void read(Reader& r, indicators::homodynediscriminator::Pair& p) {
        std::array<double, 2> v{};
        constexpr std::string_view expected = "an array of length 2";
        read_seq(r, expected, [&](bool& first) {
            for (std::size_t i = 0; i < 2; ++i) {
                if (!r.next_element(first)) invalid_length(i, expected);
                v[i] = r.read_f64();
            }
        });
        p = {v[0], v[1]};
    }
};
}  // namespace kelvox::json

namespace kelvox::indicators::homodynediscriminator {

struct State {
    Ring<double, 4> price_buf;
    Ring<double, 7> smooth_buf;
    Ring<double, 7> detrender_buf;
    Ring<Pair, 7> iq1_buf;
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

    // The rings in slot order, the oldest value first and the next write at
    // slot 0 (values by age unchanged).
    void oldest_first();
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

// The homodyne discriminator in the cycle shape (kernels/cycle_lanes.hpp):
// its running values are the series record; the bar's output is the period.
struct Shape {
    using Lane = State;
    using Options = homodynediscriminator::Options;
    using IndicatorState = homodynediscriminator::IndicatorState;
    static constexpr std::size_t values = 0, factors = 0, carried = 1, outputs = 1;
    template <class D>
    using Series = kernels::homodyne::Running<D>;
    static State& homodyne(State& s) { return s; }
    static std::array<double*, 0> fields(State&) { return {}; }
    static std::array<double, 0> constants(const Options::Params&, const State&) { return {}; }
    template <class D, class M>
    static void step(kernels::homodyne::Running<D>& h, std::array<D, 0>&, const std::array<D, 0>&, D x,
                     std::array<D, 1>& y, M m) {
        y[0] = kernels::homodyne::step(h, x, m).smooth_period;
    }
};

// Outputs [dc_period] and the state. No options; the selection is not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::homodynediscriminator
