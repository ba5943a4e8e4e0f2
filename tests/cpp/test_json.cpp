/*
 * Checks the JSON layer that record types join through their json_name, json_fields, json_policy,
 * json_unit, json_expected and validate members. json_fields lists name and member-pointer pairs,
 * and their order sets both the key order when writing and each value's position in the array
 * form. The tests write numbers and records, then read them back from object and array forms.
 * Reading errors must match word for word, with a 1-based line and column. They also cover the
 * nesting limit, the restore check that from_json runs after a successful read, narrowed fields
 * and pairs, and the wording of length and relation refusals.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "check.hpp"
#include "json/json.hpp"
#include "json/state_check.hpp"

using namespace kelvox;

namespace json_test {

// This record's name makes errors say "struct IndicatorState". Its fixed two-element array reads
// only from a list of exactly two values.
struct Ema {
    std::array<double, 2> multipliers{};
    double ema = 0.0;
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("multipliers", &Ema::multipliers), json::field("ema", &Ema::ema));
    }
};

// A nested record named State. A short array form of it is reported as "struct State with 2
// elements".
struct Inner {
    double sum = 0.0;
    double weighted_sum = 0.0;
    static constexpr std::string_view json_name = "State";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("sum", &Inner::sum), json::field("weighted_sum", &Inner::weighted_sum));
    }
};

// Covers a growable vector, a nested record and an unsigned count. The count is written without
// ".0", and errors call it usize.
struct Sma {
    std::vector<double> real;
    double multiplier = 0.0;
    Inner state;
    std::uint64_t period = 0;
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("real", &Sma::real), json::field("multiplier", &Sma::multiplier),
                               json::field("state", &Sma::state), json::field("period", &Sma::period));
    }
};

// A unit record has no fields. It reads only from the literal null, with optional surrounding
// whitespace, and writes nothing else.
struct Unit {
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr bool json_unit = true;
};

// This policy refuses unknown and duplicate keys. An unknown key is refused with the list of
// expected field names. The test also shows that this record refuses the array form.
struct Strict {
    std::uint64_t index = 0;
    std::uint64_t count = 0;
    static constexpr std::string_view json_name = "FixedRingBuffer";
    static constexpr json::RecordPolicy json_policy{false, json::UnknownKeys::Refuse, json::DuplicateKeys::Refuse};
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("index", &Strict::index), json::field("count", &Strict::count));
    }
};

// parse yields a variant: index 0 holds the value, index 1 holds the error text. A success is
// reduced to "<ok>" so it can be compared as text.
template <class T>
std::string err(std::string_view text) {
    auto r = json::parse<T>(text);
    if (r.index() == 0) return "<ok>";
    return std::get<1>(r);
}

}  // namespace json_test

using json_test::err;

// Numbers are written with the shortest digits that read back to the same double. Integral values
// get ".0". Plain notation is used up to 1e15 and exponent notation from 1e16; 0.00001 stays plain
// while 1.5e-7 switches to an exponent.
TEST(json_number_format) {
    struct Case {
        double x;
        const char* text;
    } cases[] = {
        {4.0, "4.0"}, {-0.0, "-0.0"}, {0.0, "0.0"}, {1e15, "1000000000000000.0"}, {1e16, "1e16"},
        {0.00001, "0.00001"}, {1.5e-7, "1.5e-7"}, {-2.5e-300, "-2.5e-300"}, {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"}, {123.456, "123.456"}, {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e308"}, {12345678901234567.0, "1.2345678901234568e16"},
    };
    for (auto& c : cases) CHECK_EQ(json::format_f64(c.x), std::string(c.text));
    std::string out;
    // write_f64 appends to out. NaN and -infinity both come out as null, hence "nullnull".
    json::write_f64(out, std::numeric_limits<double>::quiet_NaN());
    json::write_f64(out, -INFINITY);
    CHECK_EQ(out, std::string("nullnull"));
}

TEST(json_record_round_trip_and_forms) {
    json_test::Ema e{{0.5, 0.5}, 2.25};
    CHECK_EQ(json::to_json(e), std::string("{\"multipliers\":[0.5,0.5],\"ema\":2.25}"));
    // The accepted forms are: the object form; the array form; keys in another order; an unknown
    // key whose nested value is skipped; and extra whitespace with other spellings (5e-1, 225e-2)
    // that read to the same bits.
    for (const char* text : {"{\"multipliers\":[0.5,0.5],\"ema\":2.25}", "[[0.5,0.5],2.25]",
                             "{\"ema\":2.25,\"multipliers\":[0.5,0.5]}",
                             "{\"multipliers\":[0.5,0.5],\"ema\":2.25,\"x\":{\"y\":[1,2]}}",
                             " \n{ \"multipliers\" : [ 0.5 , 5e-1 ] , \"ema\" : 225e-2 } \t"}) {
        auto r = json::parse<json_test::Ema>(text);
        REQUIRE(r.index() == 0);
        // CHECK_BITS compares bit patterns, so a reading that is close but not exact would fail.
        CHECK_BITS(std::get<0>(r).ema, 2.25);
        CHECK_BITS(std::get<0>(r).multipliers[1], 0.5);
    }
    // 1.0 / 3.0 is written as 0.3333333333333333, which reads back to the same double.
    json_test::Sma s{{3, 4, 5}, 1.0 / 3.0, {1, 2}, 3};
    std::string text = json::to_json(s);
    CHECK_EQ(text, std::string("{\"real\":[3.0,4.0,5.0],\"multiplier\":0.3333333333333333,"
                               "\"state\":{\"sum\":1.0,\"weighted_sum\":2.0},\"period\":3}"));
    auto back = json::parse<json_test::Sma>(text);
    REQUIRE(back.index() == 0);
    // Writing the parsed value again must give the identical text.
    CHECK_EQ(json::to_json(std::get<0>(back)), text);
    // A nested record may use the array form inside an object form, and an empty vector is
    // accepted.
    auto nested_array = json::parse<json_test::Sma>("{\"real\":[],\"multiplier\":1,\"state\":[1.0,2.0],\"period\":3}");
    REQUIRE(nested_array.index() == 0);
    CHECK_BITS(std::get<0>(nested_array).state.weighted_sum, 2.0);
}

// Columns count characters on the line, and the error is placed where the reader stopped. Example:
// in {"ema":1,"ema", the second key's closing quote is at column 14, which is where the duplicate
// is reported. A missing field is reported at the closing brace, for example column 25. A number
// above the u64 range (2^64) is read as a floating point value and refused as such.
TEST(json_reader_messages) {
    using json_test::Ema;
    using json_test::Sma;
    using json_test::Unit;
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {err<Ema>("{\"multipliers\":[0.5,0.5]}"), "missing field `ema` at line 1 column 25"},
        {err<Ema>("{\"ema\":1,\"ema\":2,\"multipliers\":[0.5,0.5]}"), "duplicate field `ema` at line 1 column 14"},
        {err<Ema>("[[0.5,0.5]]"), "invalid length 1, expected struct IndicatorState with 2 elements at line 1 column 11"},
        {err<Ema>("[[0.5,0.5],2.25,7]"), "trailing characters at line 1 column 17"},
        {err<Ema>("[[0.5,0.5],2.25,]"), "trailing comma at line 1 column 17"},
        {err<Ema>("{\"multipliers\":[0.5],\"ema\":1}"), "invalid length 1, expected a tuple of size 2 at line 1 column 20"},
        {err<Ema>("{\"multipliers\":[0.5,0.5,1],\"ema\":1}"), "trailing characters at line 1 column 25"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":null}"), "invalid type: null, expected f64 at line 1 column 35"},
        {err<Ema>("{\"multipliers\":{},\"ema\":1}"), "invalid type: map, expected a tuple of size 2 at line 1 column 15"},
        {err<Ema>("null"), "invalid type: null, expected struct IndicatorState at line 1 column 4"},
        {err<Ema>("\"ab\""), "invalid type: string \"ab\", expected struct IndicatorState at line 1 column 4"},
        {err<Ema>(""), "EOF while parsing a value at line 1 column 0"},
        {err<Ema>("{\"ema\":1,}"), "trailing comma at line 1 column 10"},
        {err<Ema>("{\"ema\" 1}"), "expected `:` at line 1 column 8"},
        {err<Ema>("{\"ema\":1 \"x\":2}"), "expected `,` or `}` at line 1 column 10"},
        {err<Ema>("{1:2}"), "key must be a string at line 1 column 2"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":1e400}"), "number out of range at line 1 column 36"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":01}"), "invalid number at line 1 column 33"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":1.}"), "invalid number at line 1 column 34"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":-}"), "invalid number at line 1 column 33"},
        {err<Ema>("{\"multipliers\":[0.5,0.5],\"ema\":1}\nx"), "trailing characters at line 2 column 1"},
        {err<Ema>("{\"x\":\"\\q\"}"), "invalid escape at line 1 column 8"},
        {err<Ema>("{\"x\":\"\\ud800\"}"), "unexpected end of hex escape at line 1 column 13"},
        {err<Ema>("{\"x\":\"\\udc00\"}"), "lone leading surrogate in hex escape at line 1 column 12"},
        {err<Ema>("{\"x\":\"\\u12"), "EOF while parsing a string at line 1 column 10"},
        {err<Ema>("{\"x\":\"a\x01\"}"), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 8"},
        {err<Ema>("{\"x\":[1,2"), "EOF while parsing a list at line 1 column 9"},
        {err<Ema>("{\"x\":{\"a\":1"), "EOF while parsing an object at line 1 column 11"},
        {err<Ema>("{\"x\":[1 2]}"), "expected `,` or `]` at line 1 column 9"},
        {err<Ema>("{\"x\":tru}"), "expected ident at line 1 column 9"},
        {err<Ema>("{\"x\":?}"), "expected value at line 1 column 6"},
        {err<Ema>("{\"x\":\"abc"), "EOF while parsing a string at line 1 column 9"},
        {err<Sma>("{\"real\":[],\"multiplier\":1,\"state\":[1,2],\"period\":-3}"),
         "invalid value: integer `-3`, expected usize at line 1 column 51"},
        {err<Sma>("{\"real\":[],\"multiplier\":1,\"state\":[1,2],\"period\":3.5}"),
         "invalid type: floating point `3.5`, expected usize at line 1 column 52"},
        {err<Sma>("{\"real\":[],\"multiplier\":1,\"state\":[1,2],\"period\":18446744073709551616}"),
         "invalid type: floating point `1.8446744073709552e19`, expected usize at line 1 column 69"},
        {err<Sma>("{\"real\":[1,true],\"multiplier\":1,\"state\":[1,2],\"period\":3}"),
         "invalid type: boolean `true`, expected f64 at line 1 column 15"},
        {err<Sma>("{\"real\":1,\"multiplier\":1,\"state\":[1,2],\"period\":3}"),
         "invalid type: integer `1`, expected a sequence at line 1 column 9"},
        {err<Sma>("{\"real\":[],\"multiplier\":1,\"state\":[1],\"period\":3}"),
         "invalid length 1, expected struct State with 2 elements at line 1 column 37"},
        {err<Unit>("nul"), "EOF while parsing a value at line 1 column 3"},
        {err<Unit>("nulL"), "expected ident at line 1 column 4"},
        {err<Unit>("0"), "invalid type: integer `0`, expected unit struct IndicatorState at line 1 column 1"},
        {err<Unit>("null null"), "trailing characters at line 1 column 6"},
        {err<Unit>("null x"), "trailing characters at line 1 column 6"},
        {err<Unit>(""), "EOF while parsing a value at line 1 column 0"},
        {err<Unit>("x"), "expected value at line 1 column 1"},
        {err<Unit>(" null\n"), "<ok>"},
        {err<json_test::Strict>("{\"index\":1,\"count\":2,\"extra\":3}"),
         "unknown field `extra`, expected `index` or `count` at line 1 column 28"},
        {err<json_test::Strict>("[1,2]"), "invalid type: sequence, expected struct FixedRingBuffer at line 1 column 0"},
    };
    // Each produced message must equal the expected text exactly.
    for (auto& c : cases) CHECK_EQ(c.got, std::string(c.want));
}

TEST(json_depth_limit) {
    // 127 levels are accepted, 128 are refused, also inside a skipped value.
    auto nest = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The outer object is one level and 126 brackets add 126 more, for 127 levels in total.
    // nest(127) below makes 128.
    std::string ok = "{\"multipliers\":[0.5,0.5],\"ema\":1,\"x\":" + nest(126) + "}";
    CHECK(json::parse<json_test::Ema>(ok).index() == 0);
    std::string deep = "{\"multipliers\":[0.5,0.5],\"ema\":1,\"x\":" + nest(127) + "}";
    auto r = json::parse<json_test::Ema>(deep);
    REQUIRE(r.index() == 1);
    CHECK(std::get<1>(r).rfind("recursion limit exceeded at line 1 column ", 0) == 0);
    // Far deeper than any stack would allow.
    std::string huge = "{\"x\":" + std::string(1000000, '[');
    auto h = json::parse<json_test::Ema>(huge);
    REQUIRE(h.index() == 1);
    CHECK(std::get<1>(h).rfind("recursion limit exceeded", 0) == 0);
}

// 1e-400 underflows to 0.0 instead of being refused the way 1e400 is, and the sign survives,
// giving -0.0. Integers at the u64 and i64 limits read as their nearest doubles. An uppercase E
// with a signed exponent is accepted.
TEST(json_numbers_read) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {{"[[0,0],1e-400]", 0.0}, {"[[0,0],-1e-400]", -0.0}, {"[[0,0],-0]", -0.0},
                 {"[[0,0],0.1]", 0.1}, {"[[0,0],18446744073709551615]", 18446744073709551615.0},
                 {"[[0,0],-9223372036854775808]", -9223372036854775808.0}, {"[[0,0],2.5E+3]", 2500.0}};
    for (auto& c : cases) {
        auto r = json::parse<json_test::Ema>(c.text);
        REQUIRE(r.index() == 0);
        CHECK_BITS(std::get<0>(r).ema, c.want);
    }
}

namespace json_test {

// Restore checks: the exact signature, or the state does not compile.
struct Checked {
    // validate returns a refusal text, or nullopt when the state is acceptable. Here a zero period
    // is refused.
    std::uint64_t period = 0;
    std::optional<std::string> validate() const {
        if (period == 0) return std::string("period below 1");
        return std::nullopt;
    }
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("period", &Checked::period)); }
};
struct Unchecked {
    std::uint64_t period = 0;
};
struct ChecksAsBool {
    bool validate() const { return true; }
};
struct ChecksMutably {
    std::optional<std::string> validate() { return std::nullopt; }
};
struct ChecksWithArgument {
    std::optional<std::string> validate(std::uint64_t = 0) const { return std::nullopt; }
};
struct ChecksStatically {
    static std::optional<std::string> validate() { return std::nullopt; }
};
struct InheritsChecks : Checked {};

// Only a const, non-static, argument-free validate returning optional<string> qualifies, and an
// inherited one counts. A bool result, non-const, a defaulted parameter or static are each
// rejected.
static_assert(json::Validated<Checked>);
static_assert(json::Validated<InheritsChecks>);
static_assert(!json::Validated<Unchecked>);
static_assert(!json::Validated<ChecksAsBool>);
static_assert(!json::Validated<ChecksMutably>);
static_assert(!json::Validated<ChecksWithArgument>);
static_assert(!json::Validated<ChecksStatically>);

// A one-field record, a narrowed field and a pair.
struct Narrow {
    // Marked narrowed, this field is read as a wider unsigned integer first. -1 is refused as
    // usize, while 65536 is refused as u16 only after the record is complete.
    std::uint16_t small = 0;
    // A pair is written and read as a two-element array, for example [1.5,7].
    std::pair<double, std::uint64_t> pair{};
    static constexpr std::string_view json_name = "Narrow";
    // json_expected replaces "struct Narrow" in type errors. Length errors still use "struct
    // Narrow with 2 elements".
    static constexpr std::string_view json_expected = "a Narrow struct";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("small", &Narrow::small, json::narrowed),
                               json::field("pair", &Narrow::pair));
    }
};
struct Outer {
    Narrow inner;
    double after = 0.0;
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() {
        return std::make_tuple(json::field("inner", &Outer::inner), json::field("after", &Outer::after));
    }
};
struct Single {
    double x = 0.0;
    static constexpr std::string_view json_name = "IndicatorState";
    static constexpr auto json_fields() { return std::make_tuple(json::field("x", &Single::x)); }
};

}  // namespace json_test

TEST(json_from_json_runs_the_restore_checks) {
    auto ok = json::from_json<json_test::Checked>("{\"period\":2}");
    REQUIRE(ok.index() == 0);
    CHECK_EQ(std::get<0>(ok).period, 2u);
    auto refused = json::from_json<json_test::Checked>("[0]");
    REQUIRE(refused.index() == 1);
    CHECK_EQ(std::get<1>(refused), std::string("period below 1"));
    // A reading error comes first, positioned as always.
    auto unread = json::from_json<json_test::Checked>("[]");
    REQUIRE(unread.index() == 1);
    CHECK_EQ(std::get<1>(unread),
             std::string("invalid length 0, expected struct IndicatorState with 1 element at line 1 column 2"));
}

TEST(json_adapted_fields_and_pairs) {
    using json_test::Narrow;
    Narrow n{65535, {1.5, 7}};
    CHECK_EQ(json::to_json(n), std::string("{\"small\":65535,\"pair\":[1.5,7]}"));
    auto back = json::parse<Narrow>("[65535,[1.5,7]]");
    REQUIRE(back.index() == 0);
    CHECK_EQ(std::get<0>(back).small, 65535);
    CHECK_EQ(std::get<0>(back).pair.second, 7u);
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"{\"small\":65536}", "missing field `pair` at line 1 column 15"},
        {"{\"small\":-1,\"pair\":[1,2]}", "invalid value: integer `-1`, expected usize at line 1 column 11"},
        {"{\"small\":1,\"pair\":[1]}", "invalid length 1, expected a tuple of size 2 at line 1 column 21"},
        {"{\"small\":1,\"pair\":[1,2,3]}", "trailing characters at line 1 column 24"},
        {"7", "invalid type: integer `7`, expected a Narrow struct at line 1 column 1"},
        {"[1]", "invalid length 1, expected struct Narrow with 2 elements at line 1 column 3"},
    };
    for (const Case& c : cases) CHECK_EQ(err<Narrow>(c.text), std::string(c.want));
    // Too wide: refused once the record is complete, placed where the
    // enclosing record stops reading.
    CHECK_EQ(err<json_test::Outer>("{\"inner\":{\"small\":65536,\"pair\":[1,2]} ,\"after\":1}"),
             std::string("invalid value: integer `65536`, expected u16 at line 1 column 38"));
    // In the array form the refusal lands on the outer closing bracket at column 15, after the
    // inner record is complete.
    CHECK_EQ(err<json_test::Outer>("[[65536,[1,2]]]"),
             std::string("invalid value: integer `65536`, expected u16 at line 1 column 15"));
    // A length of one takes the singular "element".
    CHECK_EQ(err<json_test::Single>("[]"),
             std::string("invalid length 0, expected struct IndicatorState with 1 element at line 1 column 2"));
}

TEST(json_invalid_length_texts) {
    // with_elements builds "<name> with N elements" and drops the plural s when N is 1. A plain
    // string is used as given.
    CHECK_EQ(json::invalid_length_text(3, json::with_elements("real", 4)),
             std::string("invalid length 3, expected real with 4 elements"));
    CHECK_EQ(json::invalid_length_text(0, json::with_elements("real", 1)),
             std::string("invalid length 0, expected real with 1 element"));
    CHECK_EQ(json::invalid_length_text(2, "a tuple of size 3"),
             std::string("invalid length 2, expected a tuple of size 3"));
}

// The relation checks: each holds exactly on its own side of the bound (the
// bound itself included or not), and a refusal names the field, the bound's
// field when given, and both values, in the reader's words.
TEST(state_check_relations_at_their_edges) {
    namespace sc = json::state_check;
    using R = sc::Relation;
    struct Case {
        std::uint64_t found;
        R relation;
        std::uint64_t bound;
        const char* bound_field;
        const char* refusal;  // nullptr: the relation holds
    };
    // Below holds at 3 < 4 and refuses 4. 0 Below 0 always refuses, since no unsigned value is
    // below 0. AtLeast is worded ">=". A non-empty bound field name comes before the bound's
    // value, and the u64 maximum is printed in full.
    const Case cases[] = {
        {3, R::Below, 4, "", nullptr},
        {4, R::Below, 4, "", "invalid value: integer `4`, expected index below 4"},
        {0, R::Below, 0, "", "invalid value: integer `0`, expected index below 0"},
        {4, R::AtMost, 4, "", nullptr},
        {5, R::AtMost, 4, "capacity", "invalid value: integer `5`, expected index at most capacity 4"},
        {1, R::AtLeast, 1, "", nullptr},
        {0, R::AtLeast, 1, "", "invalid value: integer `0`, expected index >= 1"},
        {2, R::EqualTo, 2, "", nullptr},
        {3, R::EqualTo, 2, "", "invalid value: integer `3`, expected index equal to 2"},
        {1, R::EqualTo, 2, "period", "invalid value: integer `1`, expected index equal to period 2"},
        {18446744073709551615u, R::Below, 18446744073709551615u, "period",
         "invalid value: integer `18446744073709551615`, expected index below period 18446744073709551615"},
    };
    for (const Case& c : cases) {
        // An empty verdict means the relation holds, so value_or("holds") turns each case into
        // text that can be compared.
        const sc::Verdict v = sc::check_relation(c.found, "index", c.relation, c.bound, c.bound_field);
        CHECK_EQ(v.value_or("holds"), std::string(c.refusal ? c.refusal : "holds"));
    }
    // These shortcuts produce the same wording as check_relation with the matching relation and no
    // bound field.
    CHECK_EQ(sc::check_below(2, "trail", 2).value_or(""),
             std::string("invalid value: integer `2`, expected trail below 2"));
    CHECK_EQ(sc::check_at_most(3, "count", 2).value_or(""),
             std::string("invalid value: integer `3`, expected count at most 2"));
    CHECK_EQ(sc::check_at_least(0, "lag", 1).value_or(""),
             std::string("invalid value: integer `0`, expected lag >= 1"));
}
