// The forecast a candlestick pattern gives, also used as the filter that
// narrows a search to one forecast.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvox::candle_indicators::types {

enum class ForecastType : std::uint8_t {
    BearishReversal = 0,
    BullishReversal = 1,
    BearishContinuation = 2,
    BullishContinuation = 3,
    BearishReversalOrContinuation = 4,
    BullishReversalOrContinuation = 5,
};

inline constexpr std::size_t forecast_count = 6;

constexpr std::string_view forecast_name(ForecastType f) {
    constexpr std::array<std::string_view, forecast_count> names = {
        "BearishReversal",     "BullishReversal",
        "BearishContinuation", "BullishContinuation",
        "BearishReversalOrContinuation", "BullishReversalOrContinuation"};
    const auto i = static_cast<std::size_t>(f);
    return i < forecast_count ? names[i] : std::string_view{};
}

// The forecast with number i (its position in the enumeration), if any.
constexpr std::optional<ForecastType> forecast_from_index(std::uint64_t i) {
    if (i >= forecast_count) return std::nullopt;
    return static_cast<ForecastType>(i);
}

}  // namespace kelvox::candle_indicators::types
