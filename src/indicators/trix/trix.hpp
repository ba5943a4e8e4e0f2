// TRIX: the one-bar rate of change, in percent, of a triple exponential
// moving average (three chained EMAs, alpha = 2 / (p + 1)), kept in TEMA's
// state. The chained averages also give TEMA, DEMA and the first EMA as
// optional outputs. n inputs give n - 3p + 2 TRIX values from input
// 3p - 2 on; tema n - 3p + 3 from 3p - 3, dema n - 2p + 2 from 2p - 2, ema
// n - p from p.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/dema/dema.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/tema/tema.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::trix {

inline constexpr std::size_t input_count = 1;
inline constexpr std::size_t option_count = 1;

// ((e3 - previous) * 100) / e3, undivided by the previous value; no guard.
template <class D>
inline D rate(D e3, D previous) {
    return ((e3 - previous) * 100.0) / e3;
}

// 3p - 1, the shortest series a period >= 1 accepts; saturates.
constexpr std::uint64_t min_len(std::uint64_t p) { return math::sat_mul(p, 3) - 1; }

// The warm-up through input 3p - 3 (at least 3p - 1 values, internal error
// otherwise): TEMA's warm-up through 3p - 4, then one full step at 3p - 3.
// Writes the optional outputs' elements up to that input (each output empty
// or of its full length).
tema::State init_state(std::span<const double> values, std::uint64_t period, std::span<double> tema_out,
                       std::span<double> dema_out, std::span<double> ema_out);

// The steady state over `count` values: one TRIX value per value, and each
// optional output that is not null.
void cycle_trix(const double* values, std::size_t count, tema::State& st, double* trix_out, double* tema_out,
                double* dema_out, double* ema_out, double alpha, double beta);

struct IndicatorState {
    tema::State state;
    std::array<double, 2> multipliers{0.0, 0.0};  // (alpha, 1 - alpha); the period is not kept

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multipliers", &IndicatorState::multipliers));
    }
    // No window, no index; the multipliers must be a pair a period makes
    // (alpha in (0, 1], then 1 - alpha).
    json::state_check::Verdict validate() const {
        if (auto v = state.validate()) return v;
        return json::state_check::check_smoothing_pair(multipliers, "multipliers");
    }

    // [trix, tema, dema, ema], one value per new input in each selected
    // output; an empty slice is NotEnoughData with the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});
};

// Outputs [trix, tema, dema, ema]; optional index 0 selects tema, 1 dema, 2 ema.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

// 3p - 1, exact; reads options[0], no range check (2^64 - 1 for a period
// below 1, the wrapped 3 * 0 - 1).
math::MinLen min_data(std::span<const double> options);

}  // namespace kelvox::indicators::trix
