// The running state of the candlestick recogniser: range, body and trend
// averages, the records of the last five classified bars and the trend flag.
#pragma once
#include <array>
#include <cstdint>

#include "candle_indicators/registry.hpp"
#include "core/common.hpp"
#include "json/json.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_mirror_buffer.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_mirror_buffer.hpp"

namespace kelvox::candle_indicators::pattern_test {

// Lanes: 0 bar range, 1 body size, 2 trend average of the close, 3 signal
// average of the close (over trend + signal period).
struct EmaState {
    std::array<double, 4> ema{};
    std::array<std::array<double, 4>, 2> multipliers{};  // [a...], [1 - a...]
    double ema_line = 0.0;  // lane 0 before the latest bar
    double ema_body = 0.0;  // lane 1 before the latest bar

    static EmaState create(std::uint64_t candle_period, std::uint64_t trend_period,
                           std::uint64_t trend_signal_period);
    // Folds one bar into the four averages.
    void update(double open, double high, double low, double close);

    bool operator==(const EmaState&) const = default;

    // Object form only; unknown keys refused, a repeated key keeps its last value.
    static constexpr std::string_view json_name = "EmaState";
    static constexpr json::RecordPolicy json_policy = {false, json::UnknownKeys::Refuse,
                                                       json::DuplicateKeys::LastWins};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ema", &EmaState::ema), json::field("multipliers", &EmaState::multipliers),
                               json::field("ema_line", &EmaState::ema_line),
                               json::field("ema_body", &EmaState::ema_body));
    }
};

using CandleWindow = ring_buffer::fixed_single_buffer::FixedMirrorBuffer<registry::CandleBits, 5>;

struct PatternTest {
    CandleWindow bars;
    bool last_trend = false;

    // Trend average above signal: up; below: down; equal or NaN: unchanged.
    void update_trend(const EmaState& e);

    bool operator==(const PatternTest&) const = default;

    static constexpr std::string_view json_name = "PatternTest";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("bars", &PatternTest::bars),
                               json::field("last_trend", &PatternTest::last_trend));
    }
};

struct State {
    EmaState ema_state;
    PatternTest pattern_test;

    // Warm-up over bars 0 .. W + 4, W = max(candle, trend + signal period):
    // bars below W only feed the averages, the next five are classified.
    // The series must hold at least W + 5 values.
    static State init(common::Slice open, common::Slice high, common::Slice low, common::Slice close,
                      std::uint64_t candle_period, std::uint64_t trend_period,
                      std::uint64_t trend_signal_period);

    // Averages, trend flag and classification of one bar.
    void advance(double open, double high, double low, double close, double prev_close);

    bool operator==(const State&) const = default;

    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("ema_state", &State::ema_state),
                               json::field("pattern_test", &State::pattern_test));
    }
};

// W = max(candle_period, trend_period + trend_signal_period), saturating.
std::uint64_t warmup_length(std::uint64_t candle_period, std::uint64_t trend_period,
                            std::uint64_t trend_signal_period);

}  // namespace kelvox::candle_indicators::pattern_test
