// Kaufman's adaptive moving average of one series. Each step takes the
// efficiency ratio er of the last `period` one-step changes (net change over
// the sum S of the absolute changes, +0.0 when S is zero), maps it between
// a fast and a slow exponential constant, sc = (er * (fast - slow) + slow)^2
// (fused), and moves the average toward the new value by sc:
// kama = fma(kama, 1 - sc, x * sc). S runs from step to step, never summed
// again. n inputs give n - period values; the first belongs to input
// `period` and starts from x[period - 1]. The efficiency ratio itself is the
// optional output `ef`.
#pragma once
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
#include "kernels/efficiency.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::kama {

// One period of at least 1 (NaN fails: it would truncate to 0, for which
// the window and the seed do not exist); the shortest series is the period
// plus one.
struct Options : options::Period<1> {};

// The fixed smoothing constants 2 / (2 + 1) and 2 / (30 + 1), and their
// difference as computed in doubles.
inline constexpr double fast = 0.6666666666666666;
inline constexpr double slow = 0.06451612903225806;
inline constexpr double span = 0.6021505376344085;
static_assert(fast - slow == span);

// One smoothing step from the efficiency ratio: r = fma(er, span, slow),
// sc = r * r, then fma(kama, 1 - sc, x * sc) with 1 - sc and x * sc rounded
// first. D is double or a lane pack.
template <class D>
inline D step(D kama, D er, D x, D span_, D slow_) {
    namespace lp = kernels::lane_packs;
    const D r = lp::fma(er, span_, slow_);
    const D sc = r * r;
    return lp::fma(kama, 1.0 - sc, x * sc);
}

// Running values: the average and S.
struct State {
    double kama = 0.0;
    double sum = 0.0;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("kama", &State::kama), json::field("sum", &State::sum));
    }

    // The seed over x[0] .. x[period]: S summed in index order, the first
    // value from x[period - 1]; writes kama_out[0] and, when ef_out is not
    // empty, ef_out[0]. Needs period >= 1, period + 1 values and a kama slot
    // (internal error otherwise).
    static State init_state(common::Slice real, std::uint64_t period, std::span<double> kama_out,
                            std::span<double> ef_out);
};

// Whether the efficiency ratio was asked for: the first flag alone decides.
inline bool wants_ef(common::OptionalOutputs sel) { return sel.get(0); }

struct IndicatorState {
    ring_buffer::SlidingWindow real;  // the last period + 1 inputs, oldest first
    std::uint64_t period = 0;
    std::pair<double, double> multipliers{fast, slow};
    State state;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &IndicatorState::real),
                               json::field("period", &IndicatorState::period),
                               json::field("multipliers", &IndicatorState::multipliers),
                               json::field("state", &IndicatorState::state));
    }

    // The state after a run over `real`: a copy of its last period + 1 values
    // (internal error when the series is shorter).
    static IndicatorState create(common::Slice real, std::uint64_t period, double fast_, double slow_, State state);

    // One kama value (and ef, when asked for) per new value, smoothing with
    // the stored multipliers. An empty slice is NotEnoughData, a window that
    // does not match the period InvalidIndicatorState; both leave the state
    // unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<1>& inputs, common::OptionalOutputs sel = {});

    // Period at least 1, a window of exactly period + 1 values and the
    // fixed multipliers.
    json::state_check::Verdict validate() const;
};

// The single-series steady state: `w` holds period + 1 history values, then
// n new ones; writes n kama values (and n ratios when `ef` is not null) and
// advances `st`. S moves as (S + entering change) - leaving change.
void advance(const double* w, std::size_t n, std::size_t period, double span_, double slow_, State& st, double* kama,
             double* ef);

// A period below 1 or NaN is InvalidOptions (tested first); a series shorter
// than p + 1 (saturating) is NotEnoughData. Outputs: [kama, ef] of n - p
// values each, ef empty unless selected.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<1>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::kama
