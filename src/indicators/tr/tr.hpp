// True range of every bar that has a previous close: n bars give n - 1
// values, value j belonging to bar j + 1. No options; the running state is
// the last close.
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
#include "kernels/price_transform.hpp"
#include "math/period.hpp"

namespace kelvox::indicators::tr {

// No options; a call needs two bars.
using Options = kernels::price_transform::NoOptions<2>;

// out[i] = the true range of bar i against prev_close[i] (the single-series
// rule of the ATR record). Bars are independent, so the loop runs several at
// once.
void true_ranges(const double* high, const double* low, const double* prev_close, std::size_t count, double* out);

struct IndicatorState {
    double prev_close = 0.0;  // close of the last bar consumed

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("prev_close", &IndicatorState::prev_close)); }

    // [tr] with one value per new bar. No new bars is NotEnoughData, low or
    // close of another length InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [tr] of n - 1 values. Fewer than two bars is NotEnoughData, low or close of
// another length InvalidInputs. Options and the selection are not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::tr
