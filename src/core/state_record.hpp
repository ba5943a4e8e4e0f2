// The saved record most indicators hand back: their running record and the
// factor (or factors) their options give, kept in place of the options. Saved
// as {"state": ..., "multiplier": ...} or {"state": ..., "multipliers": ...}.
// A module derives its IndicatorState from one of them and adds its
// continuation and its restore check.
#pragma once
#include <string_view>
#include <tuple>

#include "json/json.hpp"

namespace kelvox::core {

template <class S, class M>
struct WithMultiplier {
    S state;
    M multiplier{};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &WithMultiplier::state),
                               json::field("multiplier", &WithMultiplier::multiplier));
    }
};

template <class S, class M>
struct WithMultipliers {
    S state;
    M multipliers{};

    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("state", &WithMultipliers::state),
                               json::field("multipliers", &WithMultipliers::multipliers));
    }
};

}  // namespace kelvox::core
