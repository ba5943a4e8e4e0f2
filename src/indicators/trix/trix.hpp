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
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/dema/dema.hpp"
#include "indicators/ema/ema.hpp"
#include "indicators/tema/tema.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::trix {

// ((e3 - previous) * 100) / e3, undivided by the previous value; no guard.
template <class D>
inline D rate(D e3, D previous) {
    return ((e3 - previous) * 100.0) / e3;
}

// 3p - 1, the shortest series a period >= 1 accepts; saturates.
constexpr std::uint64_t min_len(std::uint64_t p) { return math::sat_mul(p, 3) - 1; }

// One period of at least 1 (NaN fails), tested before the length; the
// shortest series is min_len. min_data reports 3p - 1 exactly, 2^64 - 1 for
// a period below 1 (the wrapped 3 * 0 - 1).
struct Options : options::Period<0> {
    static constexpr bool range_first = true;
    static std::uint64_t min_len(const Params& p) { return trix::min_len(p.period); }
    static math::MinLen min_data(std::span<const double> o) {
        const std::uint64_t p = math::to_period(o[0]);
        return p == 0 ? math::MinLen(math::u64_max) : math::widen(p) * 3 - 1;
    }
};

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

// The continuation: [trix, tema, dema, ema], each optional one written when
// selected.
struct Continuation {
    static constexpr std::size_t optional = 3;
    static void run(const double* x, std::size_t n, tema::State& s, common::Outputs& out,
                    const std::array<double, 2>& m);
};

// TEMA's state and the multiplier pair; the continuation gives one value per
// new input in each selected output.
using IndicatorState = ema::CascadeState<tema::State, Continuation>;

// Outputs [trix, tema, dema, ema]; optional index 0 selects tema, 1 dema, 2 ema.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::trix
