// Shared vocabulary: the computation error, indicator categories and the
// static metadata record of each indicator submodule.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

namespace kelvox::types {

// The underlying values are fixed at 0 to 3, so converting to or from the byte keeps each meaning.
enum class IndicatorError : std::uint8_t {
    InvalidInputs = 0,
    NotEnoughData = 1,
    InvalidOptions = 2,
    InvalidIndicatorState = 3,
};

// Debug form: the variant name.
constexpr std::string_view variant_name(IndicatorError e) {
    switch (e) {
        case IndicatorError::InvalidInputs: return "InvalidInputs";
        case IndicatorError::NotEnoughData: return "NotEnoughData";
        case IndicatorError::InvalidOptions: return "InvalidOptions";
        case IndicatorError::InvalidIndicatorState: return "InvalidIndicatorState";
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer; it
    // reads as InvalidIndicatorState.
    return "InvalidIndicatorState";
}

// Display form.
constexpr std::string_view display_text(IndicatorError e) {
    switch (e) {
        case IndicatorError::InvalidInputs: return "Invalid inputs provided for the indicator calculation";
        case IndicatorError::NotEnoughData: return "Not enough data input parameter";
        case IndicatorError::InvalidOptions: return "Invalid options provided";
        case IndicatorError::InvalidIndicatorState: return "Invalid state inputs provided";
    }
    // Reached only by a value outside the four enumerators; it reads as the invalid-state text.
    return "Invalid state inputs provided";
}

enum class IndicatorType : std::uint8_t { Trend, Momentum, Volume, Volatility, Price, Cycle, CandleStick, Math, Other };

constexpr std::string_view type_name(IndicatorType t) {
    constexpr std::string_view names[] = {"Trend", "Momentum", "Volume", "Volatility", "Price",
                                          "Cycle", "CandleStick", "Math", "Other"};
    // The array is indexed by the enumerator's underlying value, so its order must match the
    // enum's: only the nine enumerators have entries.
    return names[static_cast<unsigned>(t)];
}

enum class DisplayType : std::uint8_t { Overlay, Indicator, Volume, Price };

constexpr std::string_view display_type_name(DisplayType t) {
    constexpr std::string_view names[] = {"Overlay", "Indicator", "Volume", "Price"};
    // Same rule: the four names follow the enumerator order, and only those four values have
    // entries.
    return names[static_cast<unsigned>(t)];
}

using Names = std::span<const std::string_view>;

// Every member is a view (string_view or span), so the struct owns none of its strings; the
// binding points them at static constexpr arrays.
struct DisplayGroup {
    std::string_view id;
    std::string_view label;
    Names outputs;
    std::string_view offset;  // empty: no offset
    DisplayType display_type;
};

// Also views only; the arrays it points at must outlive it.
struct IndicatorInfo {
    std::string_view name;
    std::string_view full_name;
    Names inputs;
    Names options;
    Names outputs;
    Names optional_outputs;
    std::span<const DisplayGroup> display_groups;
    IndicatorType indicator_type;
};

// A value or an IndicatorError: the result of every computation.
template <class T>
class Result {
public:
    // Both constructors are implicit, so a function returning Result can return a T or an
    // IndicatorError directly, as in return st.error().
    Result(T value) : v_(std::move(value)) {}
    Result(IndicatorError e) : v_(e) {}
    // Alternative 0 is the value and alternative 1 the error.
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // std::get throws std::bad_variant_access when an error is held, so callers test ok() first.
    T& value() & { return std::get<0>(v_); }
    // The rvalue overload moves the value out of the variant.
    T&& value() && { return std::get<0>(std::move(v_)); }
    const T& value() const& { return std::get<0>(v_); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // On a success this throws std::bad_variant_access.
    IndicatorError error() const { return std::get<1>(v_); }

private:
    std::variant<T, IndicatorError> v_;
};

struct Unit {};
using Status = Result<Unit>;
// Unit carries no data, so a Status says only success or which error occurred.
inline Status ok_status() { return Status(Unit{}); }

}  // namespace kelvox::types

namespace kelvox {
using types::IndicatorError;
using types::Result;
using types::Status;
}  // namespace kelvox
