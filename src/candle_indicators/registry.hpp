// The per-bar classification record, the classifier, and the register of
// pattern definitions with the candidate lists that the matcher dispatches on.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"
#include "candle_indicators/candle_types.hpp"
#include "core/common.hpp"
#include "json/json.hpp"

namespace kelvox::candle_indicators::pattern_test {
struct State;
}

namespace kelvox::candle_indicators::registry {

using candle_patterns::CandlePattern;
using types::ForecastType;

// One classified bar: its candle type and flags, and a cache of properties
// that relate it to the bar before it.
struct CandleBits {
    std::uint32_t mandatory = 0;     // type bit (0-20) and flags (21-27)
    std::uint16_t lazy_value = 0;    // property values, meaningful where computed
    std::uint16_t lazy_computed = 0; // which properties have been evaluated
    bool operator==(const CandleBits&) const = default;

    // JSON form: the object or the array of the three numbers; once the
    // record is read, a number that does not fit its field's width is refused.
    static constexpr std::string_view json_name = "CandleBits";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("mandatory", &CandleBits::mandatory, json::narrowed),
                               json::field("lazy_value", &CandleBits::lazy_value, json::narrowed),
                               json::field("lazy_computed", &CandleBits::lazy_computed, json::narrowed));
    }
};

namespace bits {
inline constexpr std::uint32_t type_mask = (1u << 21) - 1;
inline constexpr std::uint32_t up_close = 1u << 21;
inline constexpr std::uint32_t white = 1u << 22;
inline constexpr std::uint32_t uptrend = 1u << 23;
inline constexpr std::uint32_t long_range = 1u << 24;
inline constexpr std::uint32_t short_lower = 1u << 25;
inline constexpr std::uint32_t short_upper = 1u << 26;
inline constexpr std::uint32_t long_body = 1u << 27;
inline constexpr std::uint32_t flag_mask = 0x7Fu << 21;

inline constexpr std::uint32_t regular = 0x3Fu;             // R0-R5
inline constexpr std::uint32_t doji = 0x1Fu << 6;           // D0-D4
inline constexpr std::uint32_t shaven = 0x3Fu << 11;        // S0-S5
inline constexpr std::uint32_t long_shadow = 0x7u << 17;    // L0-L2
inline constexpr std::uint32_t wide_shadow = 1u << 20;      // X
}  // namespace bits

// Candle types; the enumerator value is the type's bit in `mandatory`.
enum class CandleType : std::uint8_t {
    R0, R1, R2, R3, R4, R5, D0, D1, D2, D3, D4, S0, S1, S2, S3, S4, S5, L0, L1, L2, X,
};
constexpr std::uint32_t type_bit(CandleType t) { return 1u << static_cast<unsigned>(t); }

// Family 0 regular, 1 doji, 2 shaven, 3 long shadow, 4 wide shadow (index 255).
struct TypeIndex {
    std::uint8_t family;
    std::uint8_t index;
    bool operator==(const TypeIndex&) const = default;
};
std::uint32_t type_bit_of(TypeIndex t);
// Family of a record's type bit, or -1 for X or a record without a type.
int family_of(std::uint32_t mandatory);

enum class Tri : std::uint8_t { Open, No, Yes };

// Scratch flags of one classification.
struct WorkingFlags {
    bool long_range = false;
    bool long_body = false;
    Tri white = Tri::Open;
    Tri upper_long = Tri::Open;
    Tri lower_long = Tri::Open;
};

struct CandleTypes {
    // Classifies one bar against the body average; decides some open flags.
    static TypeIndex get_type_fast(WorkingFlags& flags, const pattern_test::State& state, double open,
                                   double high, double low, double close);
};

// Shadow at least `factor` times the body, measured from the body toward x
// (x = low for the lower shadow, x = high for the upper one).
bool shadow_at_least(double top, double bottom, double body, double x, double factor);

// Builds the record of a bar from the averages before it and the trend flag
// after it; prev_close is the close of the bar before.
CandleBits classify(const pattern_test::State& state, double open, double high, double low, double close,
                    double prev_close);
// classify, then push the record into the state's five-record window.
void classify_and_push(pattern_test::State& state, double open, double high, double low, double close,
                       double prev_close);

// Property k (0-15) of bar c against the bar p just before it.
struct BarPrices {
    double open, high, low, close;
};
bool evaluate_property(unsigned k, const BarPrices& c, const BarPrices& p);

// ---- pattern definitions compiled to rows ----

struct BarCondition {
    std::uint32_t mask = 0;
    std::uint32_t value = 0;
    std::uint16_t property_mask = 0;
    std::uint16_t property_values = 0;
    std::uint8_t group_hint = 0;
    std::uint8_t gap_hint = 0;
    bool operator==(const BarCondition&) const = default;
};

struct RowTrailer {
    std::uint16_t property_need = 0;  // union of P0-P14 required by the row
    std::uint8_t pattern = 0;         // CandlePattern
    std::uint8_t forecast = 0;        // ForecastType
    std::uint8_t check_first = 0;     // 1: the row tests the bar before the pattern
    bool operator==(const RowTrailer&) const = default;
};

// Conditions 0..n of an n-bar pattern (0 = the bar before); unused slots empty.
struct Row {
    std::array<BarCondition, 5> conditions{};
    RowTrailer trailer{};
};

struct CompiledDefinition {
    CandlePattern pattern{};
    std::uint8_t bars = 0;
    bool check_first = true;
    std::array<BarCondition, 5> conditions{};
};

// The 77 definitions in enumerator order.
const std::array<CompiledDefinition, candle_patterns::pattern_count>& compiled_definitions();

// Candidate-list priority of each pattern length (index n - 1), forecast
// groups in enumerator order.
std::span<const CandlePattern> priority_order(std::size_t bars);

template <std::size_t N1, std::size_t N2, std::size_t N3, std::size_t N4, std::size_t N5>
struct PatternDefinitionRegister {
    std::array<Row, N1> one{};
    std::array<Row, N2> two{};
    std::array<Row, N3> three{};
    std::array<Row, N4> four{};
    std::array<Row, N5> five{};

    static constexpr std::array<std::size_t, 5> sizes = {N1, N2, N3, N4, N5};

    std::span<const Row> rows(std::size_t bars) const { return rows_of(*this, bars); }
    std::span<Row> rows_mut(std::size_t bars) { return rows_of(*this, bars); }

private:
    // One switch for both: the list of `bars`-bar patterns, const as `self` is.
    template <class Self>
    static auto rows_of(Self& self, std::size_t bars)
        -> std::span<std::conditional_t<std::is_const_v<Self>, const Row, Row>> {
        switch (bars) {
            case 1: return self.one;
            case 2: return self.two;
            case 3: return self.three;
            case 4: return self.four;
            case 5: return self.five;
        }
        return {};
    }
};

using Register = PatternDefinitionRegister<64, 119, 73, 8, 0>;

// Rows start .. end - 1 of one length's list.
struct RowRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool operator==(const RowRange&) const = default;
};

inline constexpr std::size_t dispatch_entries = 5 * 4 * 2 * 4;
using DispatchTable = std::array<RowRange, dispatch_entries>;

// bars 1-5, family 0-3, trend 0-1, key = 2 * up-close + white (0-3).
constexpr std::size_t dispatch_index(std::size_t bars, std::size_t family, std::size_t trend, std::size_t key) {
    return (((bars - 1) * 4 + family) * 2 + trend) * 4 + key;
}

const Register& pattern_register();
// The table of one forecast, or the unfiltered one for no filter.
const DispatchTable& dispatch_table(std::optional<ForecastType> filter);

using PatternList = std::vector<CandlePattern>;

// The patterns that end on bar h, whose record is records[count - 1].
// Writes the properties it evaluates into the records.
std::optional<PatternList> get_validated_patterns_with_group_trend_dispatch(
    const Register& reg, CandleBits* records, std::size_t count, common::Slice open, common::Slice high,
    common::Slice low, common::Slice close, std::size_t h, const pattern_test::State& state,
    const DispatchTable& table);

}  // namespace kelvox::candle_indicators::registry
