// Triple exponential moving average of one series: three chained EMAs with
// one alpha = 2 / (period + 1); the output is 3 * ema1 - 3 * ema2 + ema3,
// with DEMA (2 * ema1 - ema2) and EMA (ema1) as optional outputs. n inputs
// give n - 3p + 3 TEMA values (from position 3p - 3), n - 2p + 2 DEMA values
// and n - p EMA values.
#pragma once
#include <array>
#include <cmath>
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
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::tema {

// The TEMA value of three smoothed values: fma(ema1, 3, fma(ema2, -3, ema3)).
// D is double or a lane pack, as for dema::combine.
template <class D>
inline D combine(D ema1, D ema2, D ema3) {
    namespace lp = kernels::lane_packs;
    constexpr std::size_t V = lp::lanes_of<D>;
    return lp::fma(ema1, lp::broadcast<V>(3.0), lp::fma(ema2, lp::broadcast<V>(-3.0), ema3));
}

// Stages two and three of one position from stage one's new value e1, in
// place. D is double or a lane pack, and the values a record's fields or a
// chain kernel's carry alike, so TEMA's and TRIX's single-series loops and
// TRIX's lanes step through one function.
template <class D>
inline void later_stages(D& e2, D& e3, D alpha, D beta, D e1) {
    e2 = ema::step(e2, alpha, beta, e1);
    e3 = ema::step(e3, alpha, beta, e2);
}

// The three stages of one position of x, in place.
template <class D>
inline void stages(D& e1, D& e2, D& e3, D alpha, D beta, D x) {
    e1 = ema::step(e1, alpha, beta, x);
    later_stages(e2, e3, alpha, beta, e1);
}

// 3p - 2, the shortest series a period accepts; saturates.
constexpr std::uint64_t min_len(std::uint64_t p) { return p > (math::u64_max - 2) / 3 ? math::u64_max : 3 * p - 2; }

// One period of at least 1, tested before the length; the shortest series
// is min_len. min_data reports 3p - 2 in 64-bit arithmetic with wrap-around
// (a period below 1 gives 2^64 - 2).
struct Options : options::Period<0> {
    static constexpr bool range_first = true;
    static std::uint64_t min_len(const Params& p) { return tema::min_len(p.period); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(3 * math::to_period(o[0]) - 2); }
    static const char* range_message(std::span<const double> o) { return options::period_at_least_one(o); }
};

// The running values after the last processed input.
struct State {
    dema::State dema_state;  // ema1 (EMA of the input) and ema2 (EMA of ema1)
    double ema3 = 0.0;       // EMA of ema2

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("dema_state", &State::dema_state), json::field("ema3", &State::ema3));
    }
    // Three plain values: always usable.
    json::state_check::Verdict validate() const { return dema_state.validate(); }

    // Warm-up of one series: the DEMA warm-up through position
    // max(p - 1, 2p - 3), position 2p - 2 (ema3 seeded from ema2 there), then
    // every position up to n - k - 1, k being the number of positions the
    // caller steps itself. DEMA and EMA values of the processed positions go
    // into the slots they have in `dema_out` and `ema_out` (each empty or
    // right-aligned to the series). Needs 1 <= p, 2p - 1 <= n and k <= n
    // (internal error otherwise).
    static State init_state(std::span<const double> real, std::uint64_t period, std::uint64_t k,
                            std::span<double> dema_out, std::span<double> ema_out);
};

// The continuation: [tema, dema, ema], each optional one written when
// selected.
struct Continuation {
    static constexpr std::size_t optional = 2;
    static void run(const double* x, std::size_t n, State& s, common::Outputs& out, const std::array<double, 2>& m);
};

// The state and the multiplier pair; the continuation gives one TEMA value
// per new input, plus DEMA (index 0 of `sel`) and EMA (index 1) when
// selected.
using IndicatorState = ema::CascadeState<State, Continuation>;

// The steady step over a run of values: ema1, ema2, ema3 in turn, then TEMA
// and, into each non-empty optional slice, DEMA and EMA. The TEMA slice and
// every non-empty optional slice hold at least run.size() entries (internal
// error otherwise).
void cycle_tema(std::span<const double> run, State& state, std::span<double> tema_out, std::span<double> dema_out,
                std::span<double> ema_out, double alpha, double beta);

// Outputs [tema, dema, ema] (dema with index 0 of `sel`, ema with index 1;
// empty when not selected) and the state.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::tema
