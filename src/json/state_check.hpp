// Messages for refusing a restored state whose fields disagree with each
// other. They follow the JSON reader's wording so that a refused state reads
// like any other reading error ("invalid length 3, expected real with 4
// elements"); the binding layer adds its own prefix.
#pragma once
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace kelvox::json::state_check {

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

// How an integer field must stand to its bound, in the messages' words:
// "index below 4", "count at most 4", "capacity >= 1", "periods[1] equal
// to 2".
enum class Relation : std::uint8_t { Below, AtMost, AtLeast, EqualTo };

// An integer field that must stand in `relation` to `bound`, the value of
// another field or a constant: "invalid value: integer `5`, expected index
// below 4". Naming the bound's field (`bound_field`) puts it before the
// value, "expected index below capacity 4"; the ring buffers' positions,
// the trails, the capacities and the periods leave it out.
inline Verdict check_relation(std::uint64_t found, std::string_view field, Relation relation, std::uint64_t bound,
                              std::string_view bound_field = {}) {
    std::string_view words;
    bool holds = false;
    switch (relation) {
        case Relation::Below:
            holds = found < bound;
            words = " below ";
            break;
        case Relation::AtMost:
            holds = found <= bound;
            words = " at most ";
            break;
        case Relation::AtLeast:
            holds = found >= bound;
            words = " >= ";
            break;
        case Relation::EqualTo:
            holds = found == bound;
            words = " equal to ";
            break;
    }
    if (holds) return std::nullopt;
    std::string expected(field);
    expected += words;
    if (!bound_field.empty()) (expected += bound_field) += ' ';
    expected += std::to_string(bound);
    const json::Unexpected u{json::Unexpected::Unsigned, false, found, 0, 0.0, {}};
    return "invalid value: " + u.describe() + ", expected " + expected;
}

// The relations by name: an index or an age below a length or a period, a
// count at most a capacity, a length or a period at least a floor, a field
// that must agree with another.
inline Verdict check_below(std::uint64_t found, std::string_view field, std::uint64_t bound,
                           std::string_view bound_field = {}) {
    return check_relation(found, field, Relation::Below, bound, bound_field);
}
inline Verdict check_at_most(std::uint64_t found, std::string_view field, std::uint64_t bound,
                             std::string_view bound_field = {}) {
    return check_relation(found, field, Relation::AtMost, bound, bound_field);
}
inline Verdict check_at_least(std::uint64_t found, std::string_view field, std::uint64_t bound,
                              std::string_view bound_field = {}) {
    return check_relation(found, field, Relation::AtLeast, bound, bound_field);
}
inline Verdict check_equal(std::uint64_t found, std::string_view field, std::uint64_t bound,
                           std::string_view bound_field = {}) {
    return check_relation(found, field, Relation::EqualTo, bound, bound_field);
}

// A number outside the range its continuation relies on, for example
// "invalid value: floating point `-1.0`, expected up_sum >= 0".
inline std::string value_out_of_range(double found, std::string_view expected) {
    json::Unexpected u{json::Unexpected::Float, false, 0, 0, found, {}};
    return "invalid value: " + u.describe() + ", expected " + std::string(expected);
}

// A restored multiplier, step, deviation or limit must be one the module's
// own options can make: a continuation trusts it as it trusts a period.

// The shortest text of a number, as the writer gives it ("0.5", "1e-7").
inline std::string number_text(double x) {
    std::string s;
    json::write_f64(s, x);
    return s;
}

// A number that must be what a function of a stored period gives, bit for
// bit: "invalid value: floating point `3.0`, expected multiplier equal to 0.5".
inline Verdict check_value(double found, std::string_view field, double expected) {
    if (std::bit_cast<std::uint64_t>(found) == std::bit_cast<std::uint64_t>(expected)) return std::nullopt;
    return value_out_of_range(found, std::string(field) + " equal to " + number_text(expected));
}

// A number inside the range its option test allows, NaN outside:
// "expected std_dev > 0", "expected alpha in (0, 1]". Bounds given as NaN are
// absent; `lo_open` / `hi_open` make a bound strict.
inline Verdict check_number_in(double found, std::string_view field, double lo, bool lo_open, double hi, bool hi_open) {
    const bool has_lo = lo == lo, has_hi = hi == hi;
    const bool holds = found == found && (!has_lo || (lo_open ? found > lo : found >= lo)) &&
                       (!has_hi || (hi_open ? found < hi : found <= hi));
    if (holds) return std::nullopt;
    std::string expected(field);
    if (has_lo && has_hi) {
        expected += " in ";
        expected += lo_open ? '(' : '[';
        expected += number_text(lo) + ", " + number_text(hi);
        expected += hi_open ? ')' : ']';
    } else if (has_lo) {
        expected += (lo_open ? " > " : " >= ") + number_text(lo);
    } else if (has_hi) {
        expected += (hi_open ? " < " : " <= ") + number_text(hi);
    }
    return value_out_of_range(found, expected);
}
inline Verdict check_number_above(double found, std::string_view field, double lo) {
    return check_number_in(found, field, lo, true, std::numeric_limits<double>::quiet_NaN(), false);
}
inline Verdict check_number_at_least(double found, std::string_view field, double lo) {
    return check_number_in(found, field, lo, false, std::numeric_limits<double>::quiet_NaN(), false);
}

// A smoothing pair (alpha, 1 - alpha): alpha in (0, 1] and the second the
// first's complement as the options compute it.
inline Verdict check_smoothing_pair(const std::array<double, 2>& m, std::string_view field) {
    if (auto v = check_number_in(m[0], std::string(field) + "[0]", 0.0, true, 1.0, false)) return v;
    return check_value(m[1], std::string(field) + "[1]", 1.0 - m[0]);
}

// Wilder's multiplier m = (p - 1) / p where the period is not kept: m in
// [0, 1) and never -0.0. Period 1 gives +0.0; every period up to 2^53 gives
// less than 1, and a longer one needs a series of more than 2^53 values,
// which no run holds. m = 1 would weigh every new value by 0 and freeze the
// average.
inline Verdict check_wilder_multiplier(double m, std::string_view field) {
    if (auto v = check_number_in(m, field, 0.0, false, 1.0, true)) return v;
    if (std::signbit(m)) return value_out_of_range(m, std::string(field) + " in [0.0, 1.0)");
    return std::nullopt;
}

// Wilder's pair (m, 1 - m): m as above, the second the first's complement as
// the options compute it.
inline Verdict check_wilder_pair(const std::array<double, 2>& m, std::string_view field) {
    if (auto v = check_wilder_multiplier(m[0], std::string(field) + "[0]")) return v;
    return check_value(m[1], std::string(field) + "[1]", 1.0 - m[0]);
}

// The pair a function of a stored period gives, bit for bit.
inline Verdict check_pair(const std::array<double, 2>& found, std::string_view field,
                          const std::array<double, 2>& expected) {
    if (auto v = check_value(found[0], std::string(field) + "[0]", expected[0])) return v;
    return check_value(found[1], std::string(field) + "[1]", expected[1]);
}

}  // namespace kelvox::json::state_check
