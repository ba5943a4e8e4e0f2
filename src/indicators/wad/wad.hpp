// Williams' accumulation/distribution: a running total over high, low and
// close. A close above the previous close adds the distance down to the
// lower of the previous close and the bar's low; a close below it adds the
// (negative) distance up to the higher of the previous close and the high;
// anything else (equal closes, a NaN on either side) adds +0.0. Bar 0 only
// supplies the first previous close: n bars give n - 1 values.
#pragma once
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/common.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/packs.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::wad {

inline constexpr std::size_t input_count = 3;
inline constexpr std::size_t option_count = 0;

// What a bar adds, against the previous close p: both branches formed and
// selected, every path the same operations (D is double or a lane pack).
// The lower and higher values ignore a NaN low or high (p is a number
// wherever its branch is taken). A selected difference is never -0.0, so
// adding the other branch's +0.0 changes nothing.
template <class D>
inline D term(D p, D high, D low, D close) {
    namespace lp = kernels::lane_packs;
    const D up = close - lp::min_or_second(low, p);
    const D down = close - lp::max_or_second(high, p);
    const D rising = close > p ? up : D{};
    const D falling = p > close ? down : D{};
    return rising + falling;
}

struct IndicatorState {
    double prev_close = 0.0;  // close of the last bar consumed, NaN included
    double wad = 0.0;         // the line after that bar

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("prev_close", &IndicatorState::prev_close),
                               json::field("wad", &IndicatorState::wad));
    }

    // [wad], one value per new bar. No new bars is NotEnoughData, low or
    // close of another length InvalidInputs; both leave the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // Two numbers: any pair continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [wad] of n - 1 values, value j belonging to bar j + 1. Fewer than two bars
// is NotEnoughData, low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

// Always 2; no option is read.
inline math::MinLen min_data(std::span<const double>) { return 2; }

}  // namespace kelvox::indicators::wad
