// Messages for refusing a restored state whose fields disagree with each
// other. They follow the JSON reader's wording so that a refused state reads
// like any other reading error ("invalid length 3, expected real with 4
// elements"); the binding layer adds its own prefix.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace kelvox::indicators::state_check {

// Empty when the restored state is usable, else what is wrong with it: the
// return type of every state's validate().
using Verdict = std::optional<std::string>;

// Every period of a working state is at least 1; the only value below that a
// reader can produce is 0.
inline std::string period_below_one(std::uint64_t period) {
    return "invalid value: integer `" + std::to_string(period) + "`, expected period >= 1";
}

// A vector field that must hold exactly `expected` values.
inline Verdict check_length(std::size_t found, std::string_view field, std::uint64_t expected) {
    if (static_cast<std::uint64_t>(found) == expected) return std::nullopt;
    return json::invalid_length_text(found, json::with_elements(field, expected));
}

// A number outside the range its continuation relies on, for example
// "invalid value: floating point `-1.0`, expected up_sum >= 0".
inline std::string value_out_of_range(double found, std::string_view expected) {
    json::Unexpected u{json::Unexpected::Float, false, 0, 0, found, {}};
    return "invalid value: " + u.describe() + ", expected " + std::string(expected);
}

}  // namespace kelvox::indicators::state_check
