// Mass index: the high - low range smoothed twice with the 9-bar EMA weight
// (0.2), the single smoothing over the double one, summed over the last
// `period` bars. The double smoothing starts at bar 8 and the first ratio
// enters at bar 16; the ring holds the last `period` ratios and the sum runs.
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
#include "kernels/packs.hpp"
#include "kernels/smoothing_run.hpp"
#include "math/period.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::mass {

inline constexpr double range_floor = 2.220446049250313e-16;
inline constexpr double alpha = 0.2;
inline constexpr double one_minus_alpha = 0.8;
// Bars the smoothings need before the first ratio.
inline constexpr std::uint64_t lead = 16;

// One period of at least 1; the shortest series is the period plus 16.
struct Options : options::Period<lead> {};

using Ring = ring_buffer::single_buffer::Buffer<double>;

// The ratio of the two smoothings, floored at 0 (a NaN quotient gives 0; -0
// stays), as a compare and a select rather than branches.
inline double ratio_of(double ema, double signal) { return kernels::lane_packs::max_num_zero(ema / signal); }

struct State {
    Ring buffer;              // the last `period` ratios
    double sum = 0.0;         // their running sum: the indicator value
    double ema = 0.0;         // smoothed range
    double ema_signal = 0.0;  // smoothed `ema`

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("sum", &State::sum),
                               json::field("ema", &State::ema), json::field("ema_signal", &State::ema_signal));
    }

    // Bars 0 .. period + 15 (the ranges not floored); writes the first sum to
    // out[0]. Callers give period >= 1, period + 16 bars and room for it.
    static State init_state(const common::Inputs<2>& in, std::uint64_t period, std::span<double> out, double a,
                            double b);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The steady-state bars (the range floored at the double epsilon): one sum per bar.
void advance(State& s, const double* high, const double* low, std::size_t n, double* out, double a, double b);

struct IndicatorState {
    State state;
    std::array<double, 2> multipliers{alpha, one_minus_alpha};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers));
    }

    // [mass], one value per new bar. No new bars is NotEnoughData, series of
    // unequal lengths InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // A full ring of at least one slot with its positions inside it, and the
    // fixed multipliers.
    json::state_check::Verdict validate() const;
};

// The computation after the checks: period >= 1 and at least period + 16 bars of equal length.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t p);

// [mass (n - period - 15 values)]. A period below 1 or NaN is InvalidOptions
// (before the data); fewer than period + 16 bars NotEnoughData; low of another
// length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::mass
