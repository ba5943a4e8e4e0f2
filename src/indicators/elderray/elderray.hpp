// Elder-ray: how far each bar's high (bull power) and low (bear power) lie
// from an EMA of the close (alpha = 2 / (period + 1)), the EMA itself as the
// optional output. The EMA starts from the first close and is smoothed over
// the rest of the first `period` closes silently; n bars give n - period
// values per output, the first belonging to bar `period`.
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
#include "kernels/smoothing_run.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::elderray {

// One period of at least 1; the shortest series is the period plus one.
struct Options : options::Period<1> {
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1";
    }
};

struct IndicatorState {
    std::array<double, 2> multipliers{0.0, 0.0};  // (alpha, 1 - alpha)
    double ema = 0.0;                             // the EMA after the last bar

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &IndicatorState::multipliers),
                               json::field("ema", &IndicatorState::ema));
    }

    // [bull, bear, ema], one value per new bar each, ema empty unless
    // optional output 0 is selected. No new high is NotEnoughData, a low or
    // close of another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // No window: any value continues; the multipliers must be a pair a
    // period makes (alpha in (0, 1], then 1 - alpha).
    json::state_check::Verdict validate() const { return json::state_check::check_smoothing_pair(multipliers, "multipliers"); }
};

// The steady state over `count` bars from `ema`: writes bull and bear (and
// the EMA unless null) and returns the last EMA.
double advance(const double* high, const double* low, const double* close, std::size_t count, double ema,
               double alpha, double beta, double* bull, double* bear, double* ema_out);

// A period below 1 (NaN included) is InvalidOptions, tested first.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::elderray
