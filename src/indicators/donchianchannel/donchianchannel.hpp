// The Donchian channel of one series of bars: the lowest low and the highest
// high of the last `period` bars (rolling window extrema, MIN's and MAX's
// states) and their midpoint, (min + max) * 0.5. n bars give n - period + 1
// values per line; the first belongs to bar period - 1.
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
#include "kernels/window_extremum.hpp"
#include "math/period.hpp"
#include "ring_buffer/sliding_window.hpp"

namespace kelvox::indicators::donchianchannel {

// One period of at least 1; the shortest series is the period itself.
struct Options : options::Period<0> {
    // The binding's own range test of `indicator`, in this module's words.
    static const char* range_message(std::span<const double> o) {
        return valid(o) ? nullptr : "Invalid options: period >= 1";
    }
};

// The two rolling extremes, {min_state, max_state}. A run starts from the
// first low and high with both trails at p - 1 (Range::seed), so that the
// first bar searches its whole window.
using State = kernels::window_extremum::Range;

// The bar loop: high and low hold period - 1 bars of history, then `steps`
// new bars (bar j's window is high[j .. j + period - 1]); writes the three
// lines of each new bar and advances `st`.
void cycle(const double* high, const double* low, std::size_t steps, std::uint64_t period, State& st, double* lower,
           double* middle, double* upper);

struct IndicatorState {
    ring_buffer::SlidingWindow high;  // the last period - 1 highs, oldest first
    ring_buffer::SlidingWindow low;   // the last period - 1 lows, oldest first
    State state;
    std::pair<std::uint64_t, std::uint64_t> periods;  // (p, p - 1)
    kernels::window_extremum::RangeCandidates candidates{};  // working memory beside the windows, not saved

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("high", &IndicatorState::high), json::field("low", &IndicatorState::low),
                               json::field("state", &IndicatorState::state),
                               json::field("periods", &IndicatorState::periods));
    }

    // The state after a run: copies of the last p - 1 highs and lows
    // (internal error when the series are shorter).
    static IndicatorState create(const State& st, common::Slice high, common::Slice low, std::uint64_t period);

    // [lower, middle, upper], one value each per new bar. No new bars is
    // NotEnoughData, a low series of another length InvalidInputs, a state
    // that does not hold together InvalidIndicatorState; each leaves the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<2>& inputs, common::OptionalOutputs sel = {});

    // p at least 1, periods (p, p - 1), windows of p - 1 values, trails below p.
    json::state_check::Verdict validate() const;
};

// The computation for a checked period over series of at least p bars of
// equal length.
std::pair<common::Outputs, IndicatorState> compute(const common::Inputs<2>& inputs, std::uint64_t period);

// A period below 1 or NaN is InvalidOptions (tested first); a high series
// shorter than p NotEnoughData; a low series of another length InvalidInputs.
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<2>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});

}  // namespace kelvox::indicators::donchianchannel
