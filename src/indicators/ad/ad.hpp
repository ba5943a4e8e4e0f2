// Accumulation/distribution line: a running total of volume, each bar's
// volume weighted by where its close lies in its high-low range (the step
// in kernels/ad_line.hpp). One value per bar, no warm-up, no options.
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
#include "math/period.hpp"

namespace kelvox::indicators::ad {

// No options; a call needs one bar.
using Options = kernels::price_transform::NoOptions<1>;

// Advances the line `ad` over `count` bars, writing the total after each bar
// to out[i]; returns the last total.
double run(const double* high, const double* low, const double* close, const double* volume, std::size_t count,
           double ad, double* out);

struct IndicatorState {
    double ad = 0.0;  // the total after the last bar consumed

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("ad", &IndicatorState::ad)); }

    // [ad], one value per new bar. No new bars is NotEnoughData, another
    // length of low, close or volume InvalidInputs; both leave the state as
    // it was. The selection is not read.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});

    // A running total alone: any number continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [ad] of n values from a total of 0. An empty high is NotEnoughData, another
// length of low, close or volume InvalidInputs. Options and the selection are
// not read.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::ad
