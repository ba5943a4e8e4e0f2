// Ease of movement: the move of the median price from the bar before, times
// 10000 and the bar's range, over the bar's volume (range and volume floored
// at 2^-52, a NaN one too). n bars give n - 1 values; the median price
// (high + low) * 0.5 is optional output 0, one value per bar.
#pragma once
#include <limits>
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
#include "math/period.hpp"

namespace kelvox::indicators::emv {

// No options; a call needs two bars.
using Options = kernels::price_transform::NoOptions<2>;

// A bar's median price, MEDPRICE's value.
using kernels::price_transform::median_price;

// One bar's value against the previous median p, in this order, no fused
// multiply-add.
inline double value(double high, double low, double volume, double p) {
    constexpr double floor = std::numeric_limits<double>::epsilon();
    const double range = kernels::lane_packs::max_num(high - low, floor);
    const double vol = kernels::lane_packs::max_num(volume, floor);
    return (range * ((median_price(high, low) - p) * 10000.0)) / vol;
}

struct IndicatorState {
    double prev_medprice = 0.0;  // median price of the last bar seen

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("prev_medprice", &IndicatorState::prev_medprice));
    }

    // [emv, medprice], one value each per new bar (the first against the
    // stored median), medprice empty unless selected. No new bars is
    // NotEnoughData, another length InvalidInputs; both leave the state as
    // it was.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // One number: any record continues.
    json::state_check::Verdict validate() const { return std::nullopt; }
};

// [emv (n - 1 values, from bar 1), medprice (n values when selected, else
// empty)]. Fewer than two bars is NotEnoughData, low or volume of another
// length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options = {},
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::emv
