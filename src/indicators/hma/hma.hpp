// Hull moving average of one series. With h = floor(p / 2) and
// s = floor(sqrt(p)), each input forms the difference d = 2 WMA_h - WMA_p of
// the weighted means of the last h and the last p inputs, and the output is
// the weighted mean of the last s differences. Every mean is a running sum;
// the differences sit in a ring of s slots. n inputs give n - p - s
// outputs; the first belongs to input position p + s.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/wma/wma.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::hma {

using ring_buffer::single_buffer::generic_buffer::Buffer;

// floor(sqrt(p)), the square root taken of p as a double.
std::uint64_t root_length(std::uint64_t period);

// One period of at least 2 (period 1 leaves the half window empty; NaN
// fails); the shortest series is p + floor(sqrt(p)) + 1.
struct Options : options::Period<1> {
    static bool valid(std::span<const double> o) { return o[0] >= 2.0; }
    static std::uint64_t min_len(const Params& p) {
        return math::sat_add(math::sat_add(p.period, root_length(p.period)), 1);
    }
    static math::MinLen min_data(std::span<const double> o) {
        const std::uint64_t p = math::to_period(o[0]);
        return math::widen(p) + root_length(p) + 1;
    }
};

// The constants of one period: s and s(s + 1)/2, then WMA's triples of the
// full and the half window. Saved as [s, s(s+1)/2, [1/p, p(p+1)/2, p],
// [1/h, h(h+1)/2, h]].
struct Multipliers {
    double root = 0.0;         // s
    double root_total = 0.0;   // ((s + 1) * s) * 0.5
    wma::Multipliers full;     // of p
    wma::Multipliers half;     // of h
};
Multipliers multipliers_for(std::uint64_t period);

// The running values of one series.
struct State {
    Buffer<double> prev_diff;       // the last s differences, full; the slot at `index` holds the oldest
    wma::State state1;              // the full window of p inputs
    wma::State state2;              // the half window of h inputs
    double weighted_sumsqrt = 0.0;  // the ring's differences weighted 0 (oldest) up to s - 1 (newest)
    double sumsqrt = 0.0;           // the plain sum of the newest s - 1 differences

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("prev_diff", &State::prev_diff), json::field("state1", &State::state1),
                               json::field("state2", &State::state2),
                               json::field("weighted_sumsqrt", &State::weighted_sumsqrt),
                               json::field("sumsqrt", &State::sumsqrt));
    }

    // The warm-up over the first p + s values of `data` (internal error if
    // shorter): the window sums over the first p, then the differences of
    // inputs p .. p + s - 1 into the ring. Returns p + s, the index of the
    // first input the steady state takes, and the state.
    static std::pair<std::uint64_t, State> init_state(std::span<const double> data, std::uint64_t period);
};

// The difference of one step from the two weighted sums: (a + a) - b with
// a = half / h(h+1)/2 and b = full / p(p+1)/2, both true divisions.
inline double difference(double half_weighted, double full_weighted, const Multipliers& m) {
    const double a = half_weighted / m.half.weight_total;
    const double b = full_weighted / m.full.weight_total;
    return (a + a) - b;
}

// The steady state over `count` inputs: `x` holds p history values, then
// the new ones (x[p + i] enters, x[i] leaves the full window, x[p - h + i]
// the half window). Writes `count` outputs.
void advance(State& st, const Multipliers& m, const double* x, std::size_t count, std::uint64_t period,
             std::uint64_t period2, double* out);

struct IndicatorState {
    State state;
    Multipliers multipliers;
    ring_buffer::SlidingWindow real;  // the last p inputs, oldest first
    std::uint64_t period = 0;
    std::uint64_t period2 = 0;  // h

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period),
                               json::field("period2", &IndicatorState::period2));
    }

    // The state of a finished run over `data`: a copy of its last `period`
    // values (internal error if shorter).
    static IndicatorState create(std::span<const double> data, State&& state, std::uint64_t period,
                                 std::uint64_t period2, const Multipliers& multipliers);

    // Continues the series: one output per new value. An empty slice is
    // NotEnoughData, a state that breaks its invariants
    // InvalidIndicatorState; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // A restored state continues only with period >= 2, period2 = period / 2,
    // `real` of `period` values and a full ring of floor(sqrt(period)) slots
    // (what every call checks), and the multipliers of the period.
    json::state_check::Verdict check_windows() const;
    json::state_check::Verdict validate() const;
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::hma

namespace kelvox::json {

template <>
struct Codec<indicators::hma::Multipliers> {
    static void write(std::string& out, const indicators::hma::Multipliers& m) {
        out += '[';
        json::write(out, m.root);
        out += ',';
        json::write(out, m.root_total);
        out += ',';
        json::write(out, m.full);
        out += ',';
        json::write(out, m.half);
        out += ']';
    }
    static void read(Reader& r, indicators::hma::Multipliers& m) {
        indicators::hma::Multipliers tmp;
        const std::string expected = tuple_expected(4);
        read_seq(r, expected, [&](bool& first) {
            if (!r.next_element(first)) invalid_length(0, expected);
            json::read(r, tmp.root);
            if (!r.next_element(first)) invalid_length(1, expected);
            json::read(r, tmp.root_total);
            if (!r.next_element(first)) invalid_length(2, expected);
            json::read(r, tmp.full);
            if (!r.next_element(first)) invalid_length(3, expected);
            json::read(r, tmp.half);
        });
        m = tmp;
    }
};

}  // namespace kelvox::json
