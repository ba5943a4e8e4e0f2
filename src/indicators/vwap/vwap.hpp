// Volume-weighted average price from the first bar seen: the running sum of
// typical price times volume over the running sum of volume, one value per
// bar, no options. The typical price ((high + low) + close) * 0.3333333333333333
// is optional output 0.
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

namespace kelvox::indicators::vwap {

// No options; a call needs one bar.
using Options = kernels::price_transform::NoOptions<1>;

// The typical price of kernels/price_transform.hpp (TYPPRICE's), for a
// double or a lane pack.
using kernels::price_transform::typical_price;

struct IndicatorState {
    double pv_sum = 0.0;   // typical price times volume, summed over every bar seen
    double vol_sum = 0.0;  // volume, summed likewise

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("pv_sum", &IndicatorState::pv_sum),
                               json::field("vol_sum", &IndicatorState::vol_sum));
    }

    // [vwap, typprice], one value each per new bar, typprice empty unless
    // selected. No new bars is NotEnoughData, another length InvalidInputs;
    // both leave the state as it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});

    // Two sums: any pair continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// The bars [0, count) from `st`: vwap into out, and the typical prices into
// tp unless it is null. The divisor is not guarded (0 / 0 is NaN).
IndicatorState run(const double* high, const double* low, const double* close, const double* volume,
                   std::size_t count, IndicatorState st, double* out, double* tp);

// [vwap (n), typprice (n when selected, else empty)] from sums of 0. An
// empty high is NotEnoughData, another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::vwap
