// Awesome oscillator: the 5-value minus the 34-value simple moving average
// of the median price (high + low) * 0.5. The median prices sit in a ring of
// 34 slots; both averages are carried window sums times fixed multipliers.
// Outputs [ao, short_sma, long_sma, medprice]: ao and long_sma from input 34
// on, short_sma from input 5 on, medprice for every input.
#pragma once
#include <array>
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
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::ao {

inline constexpr std::uint64_t short_window = 5;
inline constexpr std::uint64_t long_window = 34;
inline constexpr double short_multiplier = 0.2;
inline constexpr double long_multiplier = 1.0 / 34.0;

// No options (whatever is given is not read); the shortest series is one
// long window plus one bar.
struct Options {
    static constexpr std::size_t count = 0;
    struct Params {};
    static bool valid(std::span<const double>) { return true; }
    static Params parse(std::span<const double>) { return {}; }
    static std::uint64_t min_len(const Params&) { return long_window + 1; }
    static math::MinLen min_data(std::span<const double>) { return long_window + 1; }
};

using ring_buffer::single_buffer::generic_buffer::Buffer;

// The median price of one bar: the sum first, then the halving.
template <class D>
inline D median(D high, D low) {
    return (high + low) * 0.5;
}

struct State {
    Buffer<double> buffer;  // the last 34 median prices; the slot at `index` holds the oldest
    double short_sum = 0.0;  // the 5 newest
    double long_sum = 0.0;   // all 34

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("short_sum", &State::short_sum),
                               json::field("long_sum", &State::long_sum));
    }

    // The warm-up over the first 34 bars (internal error if shorter); writes
    // medprice[0 .. 33] and short_sma[0 .. 28] unless null.
    static State init_state(const double* high, const double* low, double* medprice, double* short_sma);
};

// The steady state over `count` bars; the optional outputs may be null.
void cycle_ao(const double* high, const double* low, std::size_t count, State& st, double short_mult,
              double long_mult, double* ao_out, double* short_sma, double* long_sma, double* medprice);

struct IndicatorState {
    State state;
    std::array<double, 2> multipliers{short_multiplier, long_multiplier};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // One value per new bar in each selected output. No new high is
    // NotEnoughData, a low of another length InvalidInputs, a ring that is
    // not a full ring of 34 slots InvalidIndicatorState; each leaves the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    json::state_check::Verdict validate() const;
};

Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ao
