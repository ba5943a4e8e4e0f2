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
#include "core/options.hpp"
#include "core/types.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"
#include "kernels/price_transform.hpp"
#include "kernels/packs.hpp"
#include "kernels/running_total.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::wad {

// No options; a call needs two bars.
using Options = kernels::price_transform::NoOptions<2>;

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

// WAD as a running total over bars (kernels/running_total.hpp): high, low
// and close, each bar's term against the close before.
struct Bars {
    static constexpr std::size_t inputs = 3;
    using Op = kernels::running_total::Add;
    using Record = IndicatorState;
    using Options = wad::Options;
    static constexpr double start = 0.0;
    template <class Prev, class Cur>
    static auto term(Prev prev, Cur cur) {
        return wad::term(prev(2), cur(0), cur(1), cur(2));
    }
    static double last(const Record& r, std::size_t) { return r.prev_close; }
    template <class At>
    static Record record(double total, At at) {
        return {at(2), total};
    }
    static double& total(Record& r) { return r.wad; }
};

// [wad] of n - 1 values, value j belonging to bar j + 1. Fewer than two bars
// is NotEnoughData, low or close of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::wad
