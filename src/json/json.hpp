// JSON form of the indicator states.
//
// Writer: compact, keys in field order, numbers in the shortest form that reads
// back to the same double, non-finite numbers as null.
//
// Reader: a pull parser whose messages and " at line L column C" positions are
// part of the saved-state contract (callers see them in exceptions), so the
// reading steps below are deliberately exact: where an error is found decides
// the column it reports.
//
// A record lists its fields once, and that table both writes and reads it:
//   static constexpr std::string_view json_name = "IndicatorState";
//   static constexpr auto json_fields() {
//       return std::make_tuple(json::field("real", &IndicatorState::real), ...);
//   }
// and optionally
//   static constexpr json::RecordPolicy json_policy = {...};
//   static constexpr std::string_view json_expected = "a Buffer struct";  // invalid-type wording
// A field whose JSON form differs from its member's names an adapter:
// json::field("mandatory", &CandleBits::mandatory, json::narrowed).
// A field-less record declares `static constexpr bool json_unit = true;`.
// Other types plug in by specialising json::Codec<T>.
//
// A state read back from a saved text (from_json) must declare
//   std::optional<std::string> validate() const;
// else it does not compile: the restore checks cannot silently stop running.
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kelvox::json {

// ---------------------------------------------------------------- writing

// Shortest round-trip text of a finite double: positional for
// 1e-5 <= |x| < 1e16 (with ".0" on integral values), exponent form otherwise.
std::string format_f64(double x);
void write_f64(std::string& out, double x);  // null when not finite
void write_u64(std::string& out, std::uint64_t x);

// ---------------------------------------------------------------- reading

// A failed read. `line == 0` means "position not yet known".
struct ReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;
    std::string text() const;  // message + " at line L column C"
};

// What a value found turned out to be, for "invalid type" messages.
struct Unexpected {
    enum Kind { Null, Bool, Unsigned, Signed, Float, Str, Seq, Map } kind;
    bool b = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
    std::string s;
    std::string describe() const;
};

// A parsed JSON number before conversion to the field's type.
struct Number {
    enum Kind { U64, I64, F64 } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
    double as_f64() const { return kind == U64 ? double(u) : kind == I64 ? double(i) : f; }
    Unexpected unexpected() const;
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Low-level steps.
    std::optional<char> parse_whitespace();  // skip whitespace and peek
    std::optional<char> peek() const {
        return index_ < text_.size() ? std::optional<char>(text_[index_]) : std::nullopt;
    }
    char peek_or_null() const { return index_ < text_.size() ? text_[index_] : '\0'; }
    void eat_char() { ++index_; }
    std::size_t index() const { return index_; }

    // Errors positioned at the current index, or including the peeked char.
    ReadError error(std::string message) const;
    ReadError peek_error(std::string message) const;
    // Custom errors (invalid length, missing field, ...) get the current
    // position when they leave the value that raised them.
    void fix_position(ReadError& e) const;
    [[noreturn]] void fail(std::string message) const { throw error(std::move(message)); }
    [[noreturn]] void peek_fail(std::string message) const { throw peek_error(std::move(message)); }

    // Values.
    void parse_ident(std::string_view rest);
    Number parse_number_at(char first);  // `first` is the peeked '-' or digit
    std::string parse_string();          // the opening quote has been eaten
    // Describes the value at the cursor for an "invalid type" message, reading
    // scalars and leaving arrays and objects unread; syntax errors win.
    ReadError peek_invalid_type(std::string_view expected);
    [[noreturn]] void fail_invalid_type(std::string_view expected) { throw peek_invalid_type(expected); }
    // Skips whitespace and returns the first character of the next value;
    // the end of the text is "EOF while parsing a value".
    char peek_value();
    void ignore_value();  // skip one well-formed value of any kind

    // Typed reads of scalars.
    double read_f64();
    std::uint64_t read_u64();  // "usize"
    bool read_bool();

    // Structure helpers.
    void enter_nested();  // depth check before eating '[' or '{'
    void leave_nested() { ++remaining_depth_; }
    void end_seq();  // after a sequence: eat ']' or report what follows
    void end_map();
    void parse_object_colon();
    // Sequence and map access; `first` tracks the first element.
    bool next_element(bool& first);  // true: an element follows (cursor at it)
    std::optional<std::string> next_key(bool& first);
    void end();  // only whitespace may follow the top-level value

private:
    std::pair<std::size_t, std::size_t> position_of(std::size_t i) const;
    void parse_escape(std::string& out);
    void parse_unicode_escape(std::string& out);
    std::uint16_t decode_hex_escape();
    void ignore_integer();
    std::string_view text_;
    std::size_t index_ = 0;
    int remaining_depth_ = 128;
};

// The wording of a length refusal, "invalid length {found}, expected
// {expected}": the reader's own, and the restore checks' so that a refused
// state reads like any other reading error. Every such text is built here.
std::string invalid_length_text(std::uint64_t found, std::string_view expected);
// "{what} with {n} elements", or "... with 1 element".
std::string with_elements(std::string_view what, std::uint64_t n);

// Throwing helpers for codecs.
[[noreturn]] void invalid_value(const Unexpected& u, std::string_view expected);
[[noreturn]] void invalid_length(std::uint64_t n, std::string_view expected);
[[noreturn]] void custom_error(std::string message);

// ---------------------------------------------------------------- records

// When an adapted field's wire value becomes its member.
enum class Settle {
    InRecord,     // after the record's last field, before its closing bracket: placed like a missing field
    AfterRecord,  // once the record is complete: placed where the enclosing value stops reading
};

// A field written and read with its member's own codec.
struct AsIs {};

// A field names an adapter when its JSON value is not simply its member's own
// form (a custom field codec):
//   struct Adapter {
//       template <class M> using wire = ...;  // what the JSON value is read into
//       static constexpr json::Settle stage = ...;
//       template <class M> static void write(std::string& out, const M& member);
//       template <class M> static void settle(std::string_view field, M& member, wire<M>&& value);
//   };
// `settle` may refuse the value by throwing a reader error without position.
template <class T, class M, class A = AsIs>
struct Field {
    std::string_view name;
    M T::*member;
    using type = M;
    using adapter = A;
    static constexpr bool adapted = !std::is_same_v<A, AsIs>;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
    return {name, member};
}
template <class T, class M, class A>
constexpr Field<T, M, A> field(std::string_view name, M T::*member, A) {
    return {name, member};
}

enum class UnknownKeys { Skip, Refuse };
enum class DuplicateKeys { Refuse, LastWins };

struct RecordPolicy {
    bool array_form = true;
    UnknownKeys unknown = UnknownKeys::Skip;
    DuplicateKeys duplicates = DuplicateKeys::Refuse;
};

template <class T>
concept Record = requires { T::json_fields(); T::json_name; };

template <class T>
concept UnitRecord = requires { T::json_unit; };

template <class T>
struct Codec;  // specialise for further types

template <class T>
void write(std::string& out, const T& v);
template <class T>
void read(Reader& r, T& v);

template <>
struct Codec<double> {
    static void write(std::string& out, double v) { write_f64(out, v); }
    static void read(Reader& r, double& v) { v = r.read_f64(); }
};

template <>
struct Codec<std::uint64_t> {
    static void write(std::string& out, std::uint64_t v) { write_u64(out, v); }
    static void read(Reader& r, std::uint64_t& v) { v = r.read_u64(); }
};

template <>
struct Codec<bool> {
    static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
    static void read(Reader& r, bool& v) { v = r.read_bool(); }
};

namespace detail {

// Reads the body of the array or object whose opening bracket is at the
// cursor: one nesting level, `body`, then the closing bracket. The first error
// wins; an error without a position gets the one where reading stopped (after
// the closing bracket when it was read).
template <class F>
void read_enclosed(Reader& r, bool object, F&& body) {
    r.enter_nested();
    r.eat_char();
    std::optional<ReadError> err;
    try {
        body();
    } catch (ReadError& e) {
        err = std::move(e);
    }
    r.leave_nested();
    try {
        if (object)
            r.end_map();
        else
            r.end_seq();
    } catch (ReadError& e) {
        if (!err) err = std::move(e);
    }
    if (err) {
        r.fix_position(*err);
        throw *err;
    }
}

}  // namespace detail

// Reads "[a, b, ...]" calling `element` for each; the element reader sees the
// cursor at the value. Handles the bracket, depth, commas and error positions.
template <class F>
void read_seq(Reader& r, std::string_view expected, F&& element) {
    if (r.peek_value() != '[') r.fail_invalid_type(expected);
    detail::read_enclosed(r, false, [&] {
        bool first = true;
        element(first);
    });
}

template <class T>
struct Codec<std::vector<T>> {
    static void write(std::string& out, const std::vector<T>& v) {
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            json::write(out, v[i]);
        }
        out += ']';
    }
    static void read(Reader& r, std::vector<T>& v) {
        std::vector<T> tmp;
        read_seq(r, "a sequence", [&](bool& first) {
            while (r.next_element(first)) {
                T x{};
                json::read(r, x);
                tmp.push_back(std::move(x));
            }
        });
        v = std::move(tmp);
    }
};

inline std::string tuple_expected(std::size_t n) { return "a tuple of size " + std::to_string(n); }

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
    static void write(std::string& out, const std::array<T, N>& v) {
        out += '[';
        for (std::size_t i = 0; i < N; ++i) {
            if (i) out += ',';
            json::write(out, v[i]);
        }
        out += ']';
    }
    static void read(Reader& r, std::array<T, N>& v) {
        std::array<T, N> tmp{};
        const std::string expected = tuple_expected(N);
        read_seq(r, expected, [&](bool& first) {
            for (std::size_t i = 0; i < N; ++i) {
                if (!r.next_element(first)) invalid_length(i, expected);
                json::read(r, tmp[i]);
            }
        });
        v = tmp;
    }
};

// A pair is the array of its two values.
template <class A, class B>
struct Codec<std::pair<A, B>> {
    static void write(std::string& out, const std::pair<A, B>& p) {
        out += '[';
        json::write(out, p.first);
        out += ',';
        json::write(out, p.second);
        out += ']';
    }
    static void read(Reader& r, std::pair<A, B>& p) {
        std::pair<A, B> tmp{};
        const std::string expected = tuple_expected(2);
        read_seq(r, expected, [&](bool& first) {
            if (!r.next_element(first)) invalid_length(0, expected);
            json::read(r, tmp.first);
            if (!r.next_element(first)) invalid_length(1, expected);
            json::read(r, tmp.second);
        });
        p = std::move(tmp);
    }
};

// N numbers kept side by side in a state (two running sums, a bar's pair of
// movements) and saved as the array of their values, the first first. A
// std::array that reads back only at exactly N, in its own wording ("invalid
// length 1, expected an array of length 2"; a std::array says "a tuple of
// size 2").
template <std::size_t N>
struct Numbers : std::array<double, N> {};

template <std::size_t N>
struct Codec<Numbers<N>> {
    static void write(std::string& out, const Numbers<N>& v) { json::write<std::array<double, N>>(out, v); }
    static void read(Reader& r, Numbers<N>& v) {
        Numbers<N> tmp{};
        const std::string expected = "an array of length " + std::to_string(N);
        read_seq(r, expected, [&](bool& first) {
            for (std::size_t i = 0; i < N; ++i) {
                if (!r.next_element(first)) invalid_length(i, expected);
                tmp[i] = r.read_f64();
            }
        });
        v = tmp;
    }
};

// An unsigned member narrower than 64 bits: read as any unsigned integer and
// refused once the record is complete when it does not fit its width
// ("invalid value: integer `70000`, expected u16").
struct Narrowed {
    template <class M>
    using wire = std::uint64_t;
    static constexpr Settle stage = Settle::AfterRecord;
    template <class M>
    static void write(std::string& out, const M& m) {
        write_u64(out, m);
    }
    template <class M>
    static void settle(std::string_view, M& m, std::uint64_t w) {
        static_assert(std::is_unsigned_v<M> && sizeof(M) < sizeof(std::uint64_t));
        if (w > std::numeric_limits<M>::max()) {
            Unexpected u{Unexpected::Unsigned, false, w, 0, 0.0, {}};
            invalid_value(u, "u" + std::to_string(8 * sizeof(M)));
        }
        m = static_cast<M>(w);
    }
};
inline constexpr Narrowed narrowed{};

namespace detail {

template <class T>
constexpr RecordPolicy policy_of() {
    if constexpr (requires { T::json_policy; })
        return T::json_policy;
    else
        return RecordPolicy{};
}

template <class T>
std::string struct_expected() {
    return "struct " + std::string(T::json_name);
}

// What an invalid-type error names: "struct {json_name}" unless the record
// gives its own `json_expected`.
template <class T>
std::string expected_of() {
    if constexpr (requires { T::json_expected; })
        return std::string(T::json_expected);
    else
        return struct_expected<T>();
}

std::string unknown_field_message(std::string_view key, const std::string_view* names, std::size_t n);

template <class T>
using Fields = decltype(T::json_fields());
template <class T>
inline constexpr std::size_t field_count = std::tuple_size_v<Fields<T>>;

// Calls f(field, std::integral_constant<std::size_t, I>) for each field in
// table order.
template <class T, class F>
void for_each_field(F&& f) {
    static constexpr auto fields = T::json_fields();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::get<I>(fields), std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<field_count<T>>{});
}

struct NoWire {};
template <class F>
struct WireOf {
    using type = NoWire;
};
template <class F>
    requires F::adapted
struct WireOf<F> {
    using type = typename F::adapter::template wire<typename F::type>;
};
template <class T, std::size_t... I>
auto wire_slots(std::index_sequence<I...>) -> std::tuple<typename WireOf<std::tuple_element_t<I, Fields<T>>>::type...>;

// A record being read: its value and the wire values of its adapted fields.
template <class T>
struct Draft {
    T value{};
    decltype(wire_slots<T>(std::make_index_sequence<field_count<T>>{})) wires{};
};

template <std::size_t I, class T, class F>
void read_field(Reader& r, Draft<T>& d, const F& f) {
    if constexpr (F::adapted)
        json::read(r, std::get<I>(d.wires));
    else
        json::read(r, d.value.*(f.member));
}

template <Settle S, class T>
void settle_fields(Draft<T>& d) {
    for_each_field<T>([&](const auto& f, auto i) {
        using F = std::remove_cvref_t<decltype(f)>;
        if constexpr (F::adapted) {
            if constexpr (F::adapter::stage == S)
                F::adapter::settle(f.name, d.value.*(f.member), std::move(std::get<decltype(i)::value>(d.wires)));
        }
    });
}

template <class T>
void read_record_fields_map(Reader& r, Draft<T>& d) {
    constexpr std::size_t n = field_count<T>;
    constexpr RecordPolicy policy = policy_of<T>();
    std::array<bool, n> seen{};
    bool first = true;
    while (auto key = r.next_key(first)) {
        std::size_t idx = n;
        for_each_field<T>([&](const auto& f, auto i) {
            if (idx == n && f.name == *key) idx = i;
        });
        if (idx == n) {
            if constexpr (policy.unknown == UnknownKeys::Refuse) {
                std::array<std::string_view, n> names{};
                for_each_field<T>([&](const auto& f, auto i) { names[i] = f.name; });
                custom_error(unknown_field_message(*key, names.data(), n));
            }
            r.parse_object_colon();
            r.ignore_value();
            continue;
        }
        if (seen[idx] && policy.duplicates == DuplicateKeys::Refuse)
            custom_error("duplicate field `" + *key + "`");
        r.parse_object_colon();
        for_each_field<T>([&](const auto& f, auto i) {
            if (i == idx) read_field<decltype(i)::value>(r, d, f);
        });
        seen[idx] = true;
    }
    for_each_field<T>([&](const auto& f, auto i) {
        if (!seen[i]) custom_error("missing field `" + std::string(f.name) + "`");
    });
}

template <class T>
void read_record_fields_seq(Reader& r, Draft<T>& d) {
    const std::string expected = with_elements(struct_expected<T>(), field_count<T>);
    bool first = true;
    for_each_field<T>([&](const auto& f, auto i) {
        if (!r.next_element(first)) invalid_length(i, expected);
        read_field<decltype(i)::value>(r, d, f);
    });
}

// A record's fields in table order as a compact object.
template <class T>
void write_fields(std::string& out, const T& v) {
    out += '{';
    for_each_field<T>([&](const auto& f, auto i) {
        using F = std::remove_cvref_t<decltype(f)>;
        out += i == 0 ? "\"" : ",\"";
        out += f.name;
        out += "\":";
        if constexpr (F::adapted)
            F::adapter::write(out, v.*(f.member));
        else
            json::write(out, v.*(f.member));
    });
    out += '}';
}

}  // namespace detail

// A record reads from its object form or, where its policy allows, from the
// array of its fields in table order.
template <Record T>
struct Codec<T> {
    static void write(std::string& out, const T& v) { detail::write_fields(out, v); }
    static void read(Reader& r, T& v) {
        constexpr RecordPolicy policy = detail::policy_of<T>();
        const char c = r.peek_value();
        detail::Draft<T> d;
        if (c == '[' && policy.array_form)
            detail::read_enclosed(r, false, [&] {
                detail::read_record_fields_seq(r, d);
                detail::settle_fields<Settle::InRecord>(d);
            });
        else if (c == '{')
            detail::read_enclosed(r, true, [&] {
                detail::read_record_fields_map(r, d);
                detail::settle_fields<Settle::InRecord>(d);
            });
        else
            r.fail_invalid_type(detail::expected_of<T>());
        detail::settle_fields<Settle::AfterRecord>(d);
        v = std::move(d.value);
    }
};

template <UnitRecord T>
struct Codec<T> {
    static void write(std::string& out, const T&) { out += "null"; }
    static void read(Reader& r, T&) {
        if (r.peek_value() != 'n') r.fail_invalid_type("unit struct " + std::string(T::json_name));
        r.eat_char();
        r.parse_ident("ull");
    }
};

template <class T>
void write(std::string& out, const T& v) {
    Codec<T>::write(out, v);
}
template <class T>
void read(Reader& r, T& v) {
    Codec<T>::read(r, v);
}

template <class T>
std::string to_json(const T& v) {
    std::string out;
    json::write(out, v);
    return out;
}

// Reads a whole text as one T: exactly one value with optional whitespace
// around it. Returns the full error text on failure. No restore checks: for
// the parts of a state and for tests; a state is read with from_json.
template <class T>
std::variant<T, std::string> parse(std::string_view text) {
    Reader r(text);
    T v{};
    try {
        json::read(r, v);
        r.end();
    } catch (ReadError& e) {
        return e.text();
    }
    return v;
}

// What a state read back from a saved text declares: the check that refuses a
// state its continuation could not use,
//     std::optional<std::string> validate() const;
// a message naming the field and what was expected, or std::nullopt when the
// state is sound (a state with nothing to check returns std::nullopt).
template <class T>
concept Validated = requires {
    { &T::validate } -> std::convertible_to<std::optional<std::string> (T::*)() const>;
};

// Reads a saved state and runs its restore checks; a state that its
// continuation could not use is refused with the check's message.
template <class T>
std::variant<T, std::string> from_json(std::string_view text) {
    static_assert(Validated<T>,
                  "a state read from JSON must declare `std::optional<std::string> validate() const` "
                  "(returning std::nullopt when there is nothing to check), so that its restore checks always run");
    auto r = json::parse<T>(text);
    if constexpr (Validated<T>) {
        if (auto* v = std::get_if<T>(&r))
            if (auto problem = v->validate()) return *std::move(problem);
    }
    return r;
}

}  // namespace kelvox::json
