// Commodity channel index: the typical price against the mean of the last
// `period` typical prices, in units of 0.015 times their mean absolute
// deviation. The mean runs; the deviation is summed over the whole ring at
// every bar (in slot order: one running sum up to period 50, eight partial
// sums above), so one bar costs O(period).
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
#include "ring_buffer/single_buffer/generic_buffer.hpp"

namespace kelvox::indicators::cci {

inline constexpr double md_floor = 2.220446049250313e-16;

using Ring = ring_buffer::single_buffer::Buffer<double>;
using kernels::price_transform::typical_price;

// How a path finishes a bar: the partial sums of the deviation sum (1 or 8)
// and whether the mean deviation is floored at the double epsilon (the
// multi-asset path) instead of a zero deviation giving 0.
struct Rule {
    unsigned partial_sums = 1;
    bool floored = false;
};

// The factor of the window's sums, 1 / period.
inline double multiplier_for(std::uint64_t period) { return 1.0 / static_cast<double>(period); }

// The single-series rule of a period: one running sum up to period 50, eight
// partial sums above (period - 1 wraps, so a period of 0 takes eight).
inline Rule rule_for(std::uint64_t period) { return {period - 1 < 50 ? 1u : 8u, false}; }

// The absolute deviations of v[0 .. n) from `mean`, summed in slot order with
// `partial_sums` accumulators (term k into accumulator k mod N, the
// accumulators added left to right, the rest of the terms after them).
double deviation_sum(const double* v, std::size_t n, double mean, unsigned partial_sums);

struct State {
    Ring buffer;       // the last `period` typical prices
    double sum = 0.0;  // their running sum

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("buffer", &State::buffer), json::field("sum", &State::sum));
    }

    // Bars 0 .. 2p - 3 (none for p = 1): the ring fills, then the means and
    // deviations of bars p .. 2p - 3 go to the tails of `sma` and `md`
    // (value i - (n - length)) and every typical price to `tp`, where those
    // are not empty.
    static State init_state(const common::Inputs<3>& in, std::uint64_t p, std::span<double> sma, std::span<double> md,
                            std::span<double> tp);

    json::state_check::Verdict validate() const { return std::nullopt; }
};

// Optional output windows of a run of steps; `skip` leading steps write no
// mean and no deviation (period 1, whose `sma` and `md` are one value
// shorter than its `cci`).
struct Optional {
    double* sma = nullptr;
    double* md = nullptr;
    double* tp = nullptr;
    std::size_t skip = 0;
};

// The steady-state bars: one cci value per bar into `out`.
void cycle(State& s, const double* high, const double* low, const double* close, std::size_t n, double* out,
           const Optional& opt, double m, Rule rule);

struct IndicatorState {
    State state;
    double multiplier = 0.0;   // 1 / period
    std::uint64_t period = 0;  // chooses the order of the deviation sum

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("multiplier", &IndicatorState::multiplier),
                               json::field("period", &IndicatorState::period));
    }

    // [cci, sma, md, typprice], one value each per new bar (the optional ones
    // empty unless selected). No new bars is NotEnoughData, series of
    // unequal lengths InvalidInputs; both leave the state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // A ring of at least one slot with its positions inside it, the period
    // equal to its capacity and the multiplier of that period.
    json::state_check::Verdict validate() const;
};

// One period of at least 1, tested before the series (NaN fails); the
// shortest series is 2p - 1, saturating. min_data reports 2p - 1 in wrapping
// 64-bit arithmetic, as the module always has (a period below 1 gives
// 2^64 - 1).
struct Options : options::Period<0> {
    static constexpr bool range_first = true;
    static std::uint64_t min_len(const Params& p) { return math::sat_sub(math::sat_mul(p.period, 2), 1); }
    static math::MinLen min_data(std::span<const double> o) { return math::widen(2 * math::to_period(o[0]) - 1); }
};

// The computation after the checks, with the given rule for the steps (the
// warm-up always sums in one running sum and never floors).
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<3>& inputs, std::uint64_t p,
                                                   common::OptionalOutputs sel, Rule rule);

// [cci (n - 2p + 2), sma, md (n - p each), typprice (n), the last three when
// selected]. A period below 1 or NaN is InvalidOptions (before the data);
// fewer than 2p - 1 bars NotEnoughData; low or close of another length
// InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::cci
