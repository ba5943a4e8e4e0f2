// Money flow index: each bar's typical price times its volume, filed as a
// positive flow when the typical price rose against the previous bar and as a
// negative one when it fell (a tie files neither); the index is the positive
// share of the flows of the last `period` bars, in percent. A ring of
// capacity `period` keeps both flows; the sums run.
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
#include "kernels/packs.hpp"
#include "kernels/price_transform.hpp"
#include "math/period.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"

namespace kelvox::indicators::mfi {

// One period of at least 1; the shortest series is the period plus one.
using Options = options::Period<1>;
inline constexpr double sum_floor = 2.220446049250313e-16;

using Ring = ring_buffer::multi_buffer::MultiBuffer<double, 2>;

using kernels::price_transform::typical_price;

// The positive share in percent; the total is floored (a NaN total takes the floor).
inline double index_of(double pos_sum, double neg_sum) {
    return (pos_sum / kernels::lane_packs::max_num(pos_sum + neg_sum, sum_floor)) * 100.0;
}

struct IndicatorState {
    Ring buffer;               // channel 0 positive flows, channel 1 negative flows; capacity = period
    double typprice = 0.0;     // typical price of the last bar
    double pos_sum = 0.0;
    double neg_sum = 0.0;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &IndicatorState::buffer),
                               json::field("typprice", &IndicatorState::typprice),
                               json::field("pos_sum", &IndicatorState::pos_sum),
                               json::field("neg_sum", &IndicatorState::neg_sum));
    }

    // Bars 0 .. period - 1 (bar 0 against its own typical price, so it files
    // nothing); their typical prices go to `tp` where it is not empty. The
    // ring ends full at index 0.
    static IndicatorState init_state(const common::Inputs<4>& in, std::uint64_t period, std::span<double> tp);

    // [mfi, typprice], one value each per new bar (typprice empty unless
    // selected). No new bars is NotEnoughData, series of unequal lengths
    // InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<4>& inputs, common::OptionalOutputs sel = {});

    // A full ring of at least one slot with its positions inside it.
    json::state_check::Verdict validate() const;
};

// The full-window bars: one index per bar into `out`, the typical price into
// `tp` when not null.
void advance(IndicatorState& s, const double* high, const double* low, const double* close, const double* volume,
             std::size_t n, double* out, double* tp);

// A bar's flows against the previous typical price; a tie or a NaN
// difference files neither.
struct Flows {
    double pos, neg;
};
inline Flows flows(double tp, double prev_tp, double volume) {
    const double d = tp - prev_tp;
    const double mf = volume * tp;
    return {d > 0.0 ? mf : 0.0, d < 0.0 ? mf : 0.0};
}

// The full-window bars from flows taken before (the same sums, in the same
// order, as `advance`); `last_tp` becomes the state's typical price. The
// multi-period path takes each bar's flows once for all its periods.
void slide(IndicatorState& s, const double* pos, const double* neg, double last_tp, std::size_t n, double* out);

// The computation after the checks: at least period + 1 bars of equal length, period >= 1.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<4>& inputs, std::uint64_t period,
                                                   common::OptionalOutputs sel);

// [mfi (n - period values), typprice (n values when selected)]. A period below
// 1 or NaN is InvalidOptions (before the data); fewer than period + 1 bars
// NotEnoughData; another series of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<4>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::mfi
