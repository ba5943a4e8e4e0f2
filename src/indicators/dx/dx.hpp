// Directional movement index: 100 times the absolute difference of the two
// directional sums of DM over their total, floored at 0 (0 / 0 gives 0). It
// runs on DI's record with a step of its own. n bars give n - p values; the
// first belongs to bar p. Optional outputs: the average true range and the
// true range, as DI has them.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "indicators/di/di.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/directional.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::dx {

// DI's option facts: one period of at least 1, the period plus one bars.
using Options = di::Options;

// Where one bar's values go (null: not written).
struct Targets {
    double* dx = nullptr;
    double* atr = nullptr;
    double* tr = nullptr;
};

// The DX step over `count` bars from `st` with the multipliers (m, 1 - m).
di::State cycle(const double* high, const double* low, const double* close, std::size_t count, di::State st,
                const atr::Multipliers& m, const Targets& out);

struct IndicatorState : atr::WilderRecord<di::State> {
    // [dx, atr, tr], one value of each per new bar, atr and tr empty unless
    // optional output 0 or 1 selects them. No new bars is NotEnoughData, low
    // or close of another length InvalidInputs; both leave the state
    // unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});
};

// [dx (n - p values), atr (n - p, when selected), tr (n - 1, when
// selected)]. A period below 1 or NaN is InvalidOptions; fewer than p + 1
// bars (saturating) NotEnoughData; low or close of another length
// InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::dx
