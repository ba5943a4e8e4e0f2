// Candlestick pattern recognition over open, high, low and close series, with
// a resumable state that continues over new bars.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"
#include "candle_indicators/pattern_test.hpp"
#include "candle_indicators/registry.hpp"
#include "candle_indicators/candle_types.hpp"
#include "core/common.hpp"
#include "json/json.hpp"
#include "math/period.hpp"
#include "core/types.hpp"

namespace kelvox::indicators::candlestick {

using candle_indicators::candle_patterns::CandlePattern;
using candle_indicators::types::ForecastType;
using common::Slice;

// Options: candle_period, trend_period, trend_signal_period.
inline constexpr std::size_t option_count = 3;
using Options = std::array<double, option_count>;
inline constexpr Options default_options = {14.0, 20.0, 9.0};

// The patterns that end on one bar, in the order found; none when no pattern
// ends there (never an empty list).
using Entry = std::optional<std::vector<CandlePattern>>;
using Entries = std::vector<Entry>;

inline constexpr std::size_t history_length = 5;

struct IndicatorState {
    candle_indicators::pattern_test::State state;
    // The last five bars processed: the pattern step reads them before the
    // first bar of the next continuation.
    std::vector<double> open;
    std::vector<double> high;
    std::vector<double> low;
    std::vector<double> close;

    // Keeps the last five values of each series (each at least five long).
    static IndicatorState create(candle_indicators::pattern_test::State state, Slice open, Slice high,
                                 Slice low, Slice close);

    // One entry per new bar. NotEnoughData for no bars, InvalidInputs for
    // series of unequal length; an error leaves the state untouched.
    Result<Entries> batch_indicator(Slice open, Slice high, Slice low, Slice close,
                                    std::optional<ForecastType> forecast);

    // Checks what a continuation relies on (a restored state may hold
    // anything): a message naming the field, or none when sound.
    std::optional<std::string> validate() const;

    bool operator==(const IndicatorState&) const = default;

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &IndicatorState::state),
                               json::field("open", &IndicatorState::open), json::field("high", &IndicatorState::high),
                               json::field("low", &IndicatorState::low), json::field("close", &IndicatorState::close));
    }
};

struct Output {
    Entries entries;  // one per bar from the first bar after the warm-up
    IndicatorState state;
};

// One entry per bar from W + 5 on, W = max(candle_period, trend_period +
// trend_signal_period). InvalidOptions when an option is not at least 1
// (NaN included), NotEnoughData below W + 6 bars, InvalidInputs for series
// of unequal length.
Result<Output> indicator(Slice open, Slice high, Slice low, Slice close, const Options& options,
                         std::optional<ForecastType> forecast);

// Advances the state over positions start .. n - 1 of the series (start >= 5
// so that the four bars before and the previous close exist), writing the
// patterns of bar h into results[h - start].
void cycle(Slice open, Slice high, Slice low, Slice close, std::size_t start,
           candle_indicators::pattern_test::State& state, std::span<Entry> results,
           std::optional<ForecastType> forecast);

// The shortest series that yields an entry: W + 6, exact (never wrapped).
// Options are truncated toward zero (NaN and negatives count as 0); no range
// check.
math::MinLen min_data(const Options& options);

// The module's message for each computation error.
std::string_view error_message(IndicatorError e);

const types::IndicatorInfo& info();

// Compact JSON of a state, and the state read back from it (checked with
// validate()); a failed read gives the reader's message.
std::string to_json(const IndicatorState& state);
std::variant<IndicatorState, std::string> from_json(std::string_view text);

}  // namespace kelvox::indicators::candlestick
