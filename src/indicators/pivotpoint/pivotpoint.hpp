// Floor-trader pivot levels from the highest high and lowest low of the last
// `period` bars and the last close. Unlike the moving averages it yields no
// series: every call returns one vector [s3, s2, s1, pp, r1, r2, r3] for the
// newest bar.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common.hpp"
#include "core/options.hpp"
#include "json/state_check.hpp"
#include "json/json.hpp"
#include "ring_buffer/extremum.hpp"
#include "ring_buffer/sliding_window.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::pivotpoint {

// One period of at least 1; the shortest series is the period itself.
struct Options : options::Period<0> {};

inline constexpr std::size_t level_count = 7;

// The levels of the window of the last `period` bars. NaN highs and lows are
// skipped. Needs period >= 1, low and high of at least `period` values and
// close at least one value (internal error otherwise).
common::Outputs process(common::Slice high, common::Slice low, common::Slice close, std::uint64_t period);

struct IndicatorState {
    ring_buffer::SlidingWindow high;  // the last period - 1 values of each series, oldest first
    ring_buffer::SlidingWindow low;
    ring_buffer::SlidingWindow close;
    std::uint64_t period = 0;
    // Working memory beside the windows, not saved: the candidates of the
    // window's highest high and lowest low.
    ring_buffer::extremum::Candidates<ring_buffer::extremum::Side::Max, ring_buffer::extremum::Hold::Ordered> highest{};
    ring_buffer::extremum::Candidates<ring_buffer::extremum::Side::Min, ring_buffer::extremum::Hold::Ordered> lowest{};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low),
                               json::field("close", &IndicatorState::close),
                               json::field("period", &IndicatorState::period));
    }

    // The levels of the window ending at the newest new bar: one vector of
    // seven values however many bars come in. An empty high slice is
    // NotEnoughData, low or close of another length InvalidInputs, buffers
    // that do not hold period - 1 values InvalidIndicatorState; all leave the
    // state unchanged.
    Result<common::Outputs> batch_indicator(const common::Inputs<3>& inputs, common::OptionalOutputs sel = {});

    // Whether a restored state can be continued: period >= 1 and each buffer
    // holding exactly period - 1 values.
    json::state_check::Verdict validate() const;
};

// Needs `period` bars (not period + 1).
Result<std::pair<common::Outputs, IndicatorState>> indicator(const common::Inputs<3>& inputs,
                                                             std::span<const double> options,
                                                             common::OptionalOutputs sel = {});


}  // namespace kelvox::indicators::pivotpoint
