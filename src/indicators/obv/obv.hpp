// On-balance volume: a running total that adds a bar's volume when its close
// rises above the previous close, subtracts it when the close falls, and
// leaves it out otherwise (equal closes, or a NaN on either side). Bar 0
// only supplies the first previous close: n bars give n - 1 values.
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
#include "kernels/running_total.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::obv {

// No options; a call needs two bars.
using Options = kernels::price_transform::NoOptions<2>;

// What a bar adds: v on a rising close, -v on a falling one, else -0.0, the
// one number whose addition leaves every total as it is (-0.0 included).
// Adding it is the rule itself: total + v, total - v or the total unchanged,
// so every path adds it, the lanes too.
template <class D>
inline D addend(D prev_close, D close, D volume) {
    const D down = prev_close > close ? -volume : -D{};
    return close > prev_close ? volume : down;
}

struct IndicatorState {
    double obv = 0.0;         // the total after the last bar consumed
    double prev_close = 0.0;  // that bar's close, NaN included

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("obv", &IndicatorState::obv),
                               json::field("prev_close", &IndicatorState::prev_close));
    }

    // [obv], one value per new bar. No new bars is NotEnoughData, a volume of
    // another length InvalidInputs; both leave the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // Two numbers: any pair continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// OBV as a running total over bars (kernels/running_total.hpp): close and
// volume, each bar's addend against the close before.
struct Bars {
    static constexpr std::size_t inputs = 2;
    using Op = kernels::running_total::Add;
    using Record = IndicatorState;
    using Options = obv::Options;
    static constexpr double start = 0.0;
    template <class Prev, class Cur>
    static auto term(Prev prev, Cur cur) {
        return addend(prev(0), cur(0), cur(1));
    }
    static double last(const Record& r, std::size_t) { return r.prev_close; }
    template <class At>
    static Record record(double total, At at) {
        return {total, at(0)};
    }
    static double& total(Record& r) { return r.obv; }
};

// [obv] of n - 1 values, value j belonging to bar j + 1. Fewer than two
// closes is NotEnoughData, a volume of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::obv
