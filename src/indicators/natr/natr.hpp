// Normalized average true range: the ATR as a percentage of the close,
// (atr / close) * 100, the division first. Runs on the ATR record and
// recurrence and can hand out the ATR and the true range beside it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/options.hpp"
#include "core/types.hpp"
#include "indicators/atr/atr.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::natr {

// One period of at least 1; the shortest series is the period plus one
// (min_data exact: 2^64 for a saturated period).
using Options = options::Period<1>;

// (atr / close) * 100; no guard on the close: a close of 0 gives an infinity
// or NaN at that bar only.
template <class V>
inline V normalize(const V& atr, const V& close) {
    const V ratio = atr / close;
    return ratio * V(100.0);
}

// The steady-state step over `count` bars: advances `st` with the Wilder
// update (multipliers m), writes natr_out[i] and, when not null, atr_out[i]
// and tr_out[i].
void cycle_natr(const double* high, const double* low, const double* close, std::size_t count, double* natr_out,
                double* atr_out, double* tr_out, atr::State& st, const atr::Multipliers& m);

struct IndicatorState : atr::WilderRecord<atr::State> {
    // [natr, atr, tr] for the new bars, atr and tr by the selection (entry 0
    // atr, entry 1 tr), else empty. No new bars is NotEnoughData, low or close
    // of another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});
};

// [natr (n - p), atr (n - p when selected), tr (n - 1 when selected)]. A
// period below 1 or NaN is InvalidOptions; fewer than p + 1 bars
// (saturating) NotEnoughData; low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::natr
