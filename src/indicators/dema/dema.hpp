// Double exponential moving average of one series: ema1 smooths the input,
// ema2 smooths ema1 with the same alpha = 2 / (period + 1), and the output is
// 2 * ema1 - ema2 as one fused operation. The optional output is ema1 itself.
// n inputs give n - 2p + 2 DEMA values (from position 2p - 2) and n - p EMA
// values (from position p).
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
#include "indicators/ema/ema.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::dema {

// The DEMA value of a pair of smoothed values: one rounding. D is double, or
// a lane pack combining several series at once (the same operation per lane).
template <class D>
inline D combine(D ema1, D ema2) {
    namespace lp = kernels::lane_packs;
    return lp::fma(ema1, lp::broadcast<lp::lanes_of<D>>(2.0), -ema2);
}

// 2p - 1, the shortest series a period accepts; saturates, so a period whose
// double would wrap asks for more data than any series holds.
constexpr std::uint64_t min_len(std::uint64_t p) { return p > math::u64_max / 2 ? math::u64_max : 2 * p - 1; }

// One period of at least 1, tested before the length; the shortest series
// is min_len. min_data reports 2p - 1 in 64-bit arithmetic with wrap-around
// (a period below 1 gives 2^64 - 1).
struct Options : options::Period<0> {
    static constexpr bool range_first = true;
    static std::uint64_t min_len(const Params& p) { return dema::min_len(p.period); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(2 * math::to_period(o[0]) - 1); }
};

// The running values after the last processed input.
struct State {
    double ema1 = 0.0;  // EMA of the input
    double ema2 = 0.0;  // EMA of ema1

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ema1", &State::ema1), json::field("ema2", &State::ema2));
    }
    // Two plain values: any pair continues safely.
    json::state_check::Verdict validate() const { return std::nullopt; }

    // Warm-up of one series: seeds ema1 with real[0], smooths it through
    // position p - 1, seeds ema2 there and carries both on up to position
    // max(p - 1, n - k - 1), k being the number of positions the caller steps
    // itself. ema1 of every processed position that has a slot in `ema_out`
    // (empty, or right-aligned to the series) is written there. Needs
    // 1 <= p <= n and k <= n (internal error otherwise).
    static State init_state(std::span<const double> real, std::uint64_t k, std::uint64_t period,
                            std::span<double> ema_out);
};

// The continuation: [dema, ema], ema written when selected.
struct Continuation {
    static constexpr std::size_t optional = 1;
    static void run(const double* x, std::size_t n, State& s, common::Outputs& out, const std::array<double, 2>& m);
};

// The state and the multiplier pair; the continuation gives one DEMA value
// (and one EMA value when index 0 of `sel` asks for it) per new input.
using IndicatorState = ema::CascadeState<State, Continuation>;

// The steady step over x[0 .. n): ema1, then ema2 from the new ema1, then the
// DEMA value; ema1 goes to `ema` when it is not null. Shared by every path.
State run(const double* x, double* dema, double* ema, std::size_t n, double alpha, double beta, State s);

// Outputs [dema, ema] (ema empty unless index 0 of `sel` is set) and the state.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::dema
