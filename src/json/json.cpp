/*
 * Writes and reads JSON text. The writer prints doubles as the shortest digits that read back to
 * the same value, in plain decimal or exponent form, prints non-finite doubles as null and prints
 * unsigned integers as bare digits. Reader keeps one cursor index_ into text_. It looks ahead with
 * parse_whitespace, which skips blanks without consuming the next character, and eat_char consumes
 * that character. Errors are ReadError exceptions; position_of turns the cursor into a line and
 * column for them, and peek_invalid_type quotes the scalar it finds. Each [ or { spends one unit
 * of remaining_depth_ in enter_nested, and ignore_value skips a whole value with its own stack
 * instead of recursion.
 */
#include "json/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kelvox::json {

// ---------------------------------------------------------------- writing

std::string format_f64(double x) {
    // Zero is handled first because the digit logic below needs a leading nonzero digit. The sign
    // of zero is kept: -0.0 prints as "-0.0".
    if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
    char buf[64];
    // Shortest round-trip digits in scientific form: d[.ddd]e±XX
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::string out;
    std::size_t pos = 0;
    if (sci[0] == '-') {
        out += '-';
        pos = 1;
    }
    const std::size_t epos = sci.find('e');
    std::string digits;
    for (std::size_t i = pos; i < epos; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exp = 0;
    // A leading '+' is skipped before from_chars, which accepts '-' but not '+'. For "1.2345e+03",
    // exp becomes 3.
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
    const double ax = std::fabs(x);
    const int n = static_cast<int>(digits.size());
    // Values from 1e-5 up to below 1e16 are printed in plain decimal, and all others with an
    // exponent.
    if (ax >= 1e-5 && ax < 1e16) {
        if (exp >= 0) {
            // This case applies when every digit lies left of the point. For 100, "1e+02" gives
            // digits "1", n 1 and exp 2, so two zeros are appended and the result is "100.0".
            if (n - 1 <= exp) {
                out += digits;
                out.append(static_cast<std::size_t>(exp - (n - 1)), '0');
                out += ".0";
            } else {
                // The point falls inside the digits. For 1234.5, the digits are "12345" and exp is
                // 3, so the result is "1234" "." "5".
                out.append(digits, 0, static_cast<std::size_t>(exp + 1));
                out += '.';
                out.append(digits, static_cast<std::size_t>(exp + 1), std::string::npos);
            }
        } else {
            // Negative exponent: -exp - 1 zeros follow "0.". For 0.00123, "1.23e-03" gives
            // "0.00123".
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        }
    } else {
        // Exponent form with no '+' and no zero padding: 1.5e-7 prints as "1.5e-7" and 1e16 as
        // "1e16".
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'e';
        out += std::to_string(exp);
    }
    return out;
}

void write_f64(std::string& out, double x) {
    // NaN and both infinities have no JSON number form, so they are written as null.
    if (!std::isfinite(x))
        out += "null";
    else
        out += format_f64(x);
}

void write_u64(std::string& out, std::uint64_t x) {
    // 24 bytes holds the 20 digits of the largest uint64_t.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, x);
    out.append(buf, res.ptr);
}

// ---------------------------------------------------------------- errors

std::string ReadError::text() const {
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace {

std::string debug_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace

std::string Unexpected::describe() const {
    switch (kind) {
        case Null: return "null";
        case Bool: return std::string("boolean `") + (b ? "true" : "false") + "`";
        case Unsigned: return "integer `" + std::to_string(u) + "`";
        case Signed: return "integer `" + std::to_string(i) + "`";
        // Non-finite values cannot go through format_f64's digit path, so they are named NaN, inf
        // or -inf.
        case Float: return "floating point `" + (std::isfinite(f) ? format_f64(f) : std::string(std::isnan(f) ? "NaN" : (f > 0 ? "inf" : "-inf"))) + "`";
        case Str: return "string " + debug_string(s);
        case Seq: return "sequence";
        case Map: return "map";
    }
    // Reached only when kind holds none of the listed enumerators.
    return "value";
}

Unexpected Number::unexpected() const {
    // Starts as a Float; the F64 case only copies f.
    Unexpected u{Unexpected::Float, false, 0, 0, 0.0, {}};
    if (kind == U64) {
        u.kind = Unexpected::Unsigned;
        u.u = this->u;
    } else if (kind == I64) {
        u.kind = Unexpected::Signed;
        u.i = i;
    } else {
        u.f = f;
    }
    return u;
}

std::string invalid_length_text(std::uint64_t found, std::string_view expected) {
    std::string s = "invalid length ";
    s += std::to_string(found);
    s += ", expected ";
    s += expected;
    return s;
}

std::string with_elements(std::string_view what, std::uint64_t n) {
    std::string s(what);
    s += " with ";
    s += std::to_string(n);
    s += n == 1 ? " element" : " elements";
    return s;
}

void invalid_value(const Unexpected& u, std::string_view expected) {
    throw ReadError{"invalid value: " + u.describe() + ", expected " + std::string(expected)};
}
void invalid_length(std::uint64_t n, std::string_view expected) { throw ReadError{invalid_length_text(n, expected)}; }
void custom_error(std::string message) { throw ReadError{std::move(message)}; }

namespace detail {
// Wording depends on the name count. Zero gives "there are no fields", one names the field, two
// join with "or", and three or more read "expected one of `a`, `b`, `c`".
std::string unknown_field_message(std::string_view key, const std::string_view* names, std::size_t n) {
    std::string m = "unknown field `" + std::string(key) + "`, ";
    if (n == 0) return m + "there are no fields";
    m += "expected ";
    if (n == 1) return m + "`" + std::string(names[0]) + "`";
    if (n == 2) return m + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
    m += "one of ";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) m += ", ";
        m += "`" + std::string(names[i]) + "`";
    }
    return m;
}
}  // namespace detail

// ---------------------------------------------------------------- reader

std::pair<std::size_t, std::size_t> Reader::position_of(std::size_t i) const {
    std::size_t line = 1, column = 0;
    for (std::size_t k = 0; k < i && k < text_.size(); ++k) {
        if (text_[k] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return {line, column};
}

ReadError Reader::error(std::string message) const {
    auto [l, c] = position_of(index_);
    return ReadError{std::move(message), l, c};
}

ReadError Reader::peek_error(std::string message) const {
    // Counts the peeked character as read, so the column names that character's own 1-based
    // position; at the end of the text the position is clamped.
    auto [l, c] = position_of(std::min(text_.size(), index_ + 1));
    return ReadError{std::move(message), l, c};
}

void Reader::fix_position(ReadError& e) const {
    // A line of 0 marks an error built without a position, such as the ones thrown by
    // invalid_value or custom_error. Positions that are already set are kept.
    if (e.line == 0) {
        auto [l, c] = position_of(index_);
        e.line = l;
        e.column = c;
    }
}

// Gives the next character without consuming it; at the end of the text it gives nullopt.
std::optional<char> Reader::parse_whitespace() {
    while (index_ < text_.size()) {
        char c = text_[index_];
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
            ++index_;
        else
            return c;
    }
    return std::nullopt;
}

void Reader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (index_ >= text_.size()) fail("EOF while parsing a value");
        // The character is consumed before the comparison, so a mismatch is reported just after
        // the wrong character.
        char c = text_[index_++];
        if (c != expected) fail("expected ident");
    }
}

// index_ must rest on `first`, which is '-' or a digit. The result is U64 for non-negative
// integers, I64 for negative ones and F64 for everything else.
Number Reader::parse_number_at(char first) {
    // The token is scanned with the exact error positions of a strict JSON
    // number grammar, then converted with correct rounding.
    const std::size_t start = index_;
    bool negative = false;
    if (first == '-') {
        negative = true;
        ++index_;
    }
    if (index_ >= text_.size()) fail("EOF while parsing a value");
    char c = text_[index_++];
    bool integral = true;
    // A leading zero may not be followed by another digit: "01" fails at the second character.
    if (c == '0') {
        char n = peek_or_null();
        if (n >= '0' && n <= '9') peek_fail("invalid number");
    } else if (c >= '1' && c <= '9') {
        while (true) {
            char n = peek_or_null();
            if (n >= '0' && n <= '9')
                ++index_;
            else
                break;
        }
    } else {
        fail("invalid number");
    }
    if (peek_or_null() == '.') {
        integral = false;
        ++index_;
        bool digit = false;
        while (true) {
            char n = peek_or_null();
            if (n >= '0' && n <= '9') {
                ++index_;
                digit = true;
            } else {
                break;
            }
        }
        // A point must be followed by at least one digit: "1." fails, as "1.e5" does.
        if (!digit) {
            if (peek())
                peek_fail("invalid number");
            else
                peek_fail("EOF while parsing a value");
        }
    }
    char e = peek_or_null();
    if (e == 'e' || e == 'E') {
        integral = false;
        ++index_;
        char sign = peek_or_null();
        if (sign == '+' || sign == '-') ++index_;
        if (index_ >= text_.size()) fail("EOF while parsing a value");
        char d = text_[index_++];
        // An exponent needs a digit after its optional sign, so "1e" and "1e+" both fail.
        if (!(d >= '0' && d <= '9')) fail("invalid number");
        while (true) {
            char n = peek_or_null();
            if (n >= '0' && n <= '9')
                ++index_;
            else
                break;
        }
    }
    std::string_view tok = text_.substr(start, index_ - start);
    Number num{Number::F64};
    if (integral) {
        std::string_view digits = negative ? tok.substr(1) : tok;
        std::uint64_t mag = 0;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), mag);
        // The magnitude must fit in 64 bits. "18446744073709551616" does not fit and falls through
        // to strtod as a float.
        if (res.ec == std::errc() && res.ptr == digits.data() + digits.size()) {
            if (!negative) {
                num.kind = Number::U64;
                num.u = mag;
                return num;
            }
            // "-0" and magnitudes past the signed range read as floats.
            if (mag != 0 && mag <= (std::uint64_t(1) << 63)) {
                num.kind = Number::I64;
                // -2^63 is set directly because negating 2^63 as int64_t would overflow:
                // "-9223372036854775808" reads as INT64_MIN.
                num.i = mag == (std::uint64_t(1) << 63) ? INT64_MIN : -static_cast<std::int64_t>(mag);
                return num;
            }
        }
    }
    // Copied into a std::string because strtod needs a NUL-terminated buffer and a string_view
    // gives none.
    std::string buf(tok);
    double v = std::strtod(buf.c_str(), nullptr);
    // Overflow such as "1e400" is an error, while underflow is not.
    if (std::isinf(v)) fail("number out of range");
    num.f = v;  // too small for a double: zero of its sign
    return num;
}

std::uint16_t Reader::decode_hex_escape() {
    // With fewer than four characters left, the cursor moves to the end, so the error points
    // there.
    if (text_.size() - index_ < 4) {
        index_ = text_.size();
        fail("EOF while parsing a string");
    }
    std::uint16_t v = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        char c = text_[index_ + static_cast<std::size_t>(k)];
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) ok = false;
        v = static_cast<std::uint16_t>(v * 16 + (d < 0 ? 0 : d));
    }
    // All four characters are consumed before a bad digit is reported, so the error position lies
    // after the escape.
    index_ += 4;
    if (!ok) fail("invalid escape");
    return v;
}

namespace {
// Encodes one code point as UTF-8 in 1 to 4 bytes, chosen by the ranges 0x80, 0x800 and 0x10000.
void push_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
}  // namespace

void Reader::parse_unicode_escape(std::string& out) {
    std::uint16_t n = decode_hex_escape();
    if (n >= 0xDC00 && n <= 0xDFFF) fail("lone leading surrogate in hex escape");
    // Anything outside the surrogate ranges is a complete code point by itself.
    if (n < 0xD800 || n > 0xDBFF) {
        push_utf8(out, n);
        return;
    }
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    if (text_[index_] != '\\') {
        // The offending character is consumed first, so the error lies just after it.
        ++index_;
        fail("unexpected end of hex escape");
    }
    ++index_;
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    if (text_[index_] != 'u') {
        ++index_;
        fail("unexpected end of hex escape");
    }
    ++index_;
    std::uint16_t n2 = decode_hex_escape();
    if (n2 < 0xDC00 || n2 > 0xDFFF) fail("lone leading surrogate in hex escape");
    std::uint32_t cp = ((static_cast<std::uint32_t>(n - 0xD800) << 10) | (n2 - 0xDC00u)) + 0x10000u;
    if (cp > 0x10FFFF) fail("invalid unicode code point");
    push_utf8(out, cp);
}

void Reader::parse_escape(std::string& out) {
    if (index_ >= text_.size()) fail("EOF while parsing a string");
    char c = text_[index_++];
    switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': parse_unicode_escape(out); break;
        default: fail("invalid escape");
    }
}

// Called with the opening quote already consumed, and returns after the closing quote. Bytes of
// 0x20 and above, including non-ASCII bytes, are copied unchanged.
std::string Reader::parse_string() {
    std::string out;
    while (true) {
        if (index_ >= text_.size()) fail("EOF while parsing a string");
        char c = text_[index_];
        if (c == '"') {
            ++index_;
            return out;
        }
        if (c == '\\') {
            ++index_;
            parse_escape(out);
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            // The control character is consumed before the failure, so the error lies just after
            // it.
            ++index_;
            fail("control character (\\u0000-\\u001F) found while parsing a string");
        }
        out += c;
        ++index_;
    }
}

namespace {
// After a peeked 't' or 'f': reads the rest of the literal and gives its value.
bool read_bool_literal(Reader& r, char c) {
    r.eat_char();
    r.parse_ident(c == 't' ? "rue" : "alse");
    return c == 't';
}

// The separator before a list's element or an object's key, `w` peeked and
// not the closing bracket: a comma after an earlier one, nothing before the
// first (`expected` names what else was allowed). Gives what follows it.
std::optional<char> past_separator(Reader& r, bool& first, std::optional<char> w, const char* expected) {
    // A comma is consumed only after an earlier item. Before the first item, nothing is consumed
    // and `first` is cleared; otherwise anything else is an error.
    if (*w == ',' && !first) {
        r.eat_char();
        w = r.parse_whitespace();
    } else if (first) {
        first = false;
    } else {
        r.peek_fail(expected);
    }
    if (!w) r.peek_fail("EOF while parsing a value");
    return w;
}
}  // namespace

// Builds the error and returns it instead of throwing. For [ and { nothing is consumed, because
// only the kind is shown in the message.
ReadError Reader::peek_invalid_type(std::string_view expected) {
    // Scalars are read so the message can show them; a syntax error met while
    // reading one is reported instead.
    const char c = peek_or_null();
    Unexpected u{Unexpected::Null, false, 0, 0, 0.0, {}};
    try {
        switch (c) {
            case 'n':
                eat_char();
                parse_ident("ull");
                u.kind = Unexpected::Null;
                break;
            case 't':
            case 'f':
                u.b = read_bool_literal(*this, c);
                u.kind = Unexpected::Bool;
                break;
            case '"':
                eat_char();
                u.kind = Unexpected::Str;
                u.s = parse_string();
                break;
            case '[': u.kind = Unexpected::Seq; break;
            case '{': u.kind = Unexpected::Map; break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    u = parse_number_at(c).unexpected();
                    break;
                }
                return peek_error("expected value");
        }
    } catch (ReadError& e) {
        // A syntax error inside the scalar replaces the type error.
        return e;
    }
    ReadError e{"invalid type: " + u.describe() + ", expected " + std::string(expected)};
    fix_position(e);
    return e;
}

void Reader::enter_nested() {
    // Each opening bracket spends one unit of the budget. When the budget would reach 0, it is put
    // back and parsing fails, so a budget of d allows d - 1 open levels.
    if (--remaining_depth_ == 0) {
        ++remaining_depth_;
        peek_fail("recursion limit exceeded");
    }
}

// Skips a number without converting it, including any fraction or exponent, from index_ at its
// first digit; the caller has already eaten a leading '-'. The grammar checks match
// parse_number_at.
void Reader::ignore_integer() {
    char c = peek_or_null();
    // The first character is consumed even when it is not a digit, so a bad start is reported just
    // after it.
    if (index_ < text_.size()) ++index_;
    if (c == '0') {
        char n = peek_or_null();
        if (n >= '0' && n <= '9') peek_fail("invalid number");
    } else if (c >= '1' && c <= '9') {
        while (peek_or_null() >= '0' && peek_or_null() <= '9') ++index_;
    } else {
        fail("invalid number");
    }
    if (peek_or_null() == '.') {
        ++index_;
        bool digit = false;
        while (peek_or_null() >= '0' && peek_or_null() <= '9') {
            ++index_;
            digit = true;
        }
        if (!digit) peek_fail("invalid number");
    }
    char e = peek_or_null();
    if (e == 'e' || e == 'E') {
        ++index_;
        char s = peek_or_null();
        if (s == '+' || s == '-') ++index_;
        char d = peek_or_null();
        if (index_ < text_.size()) ++index_;
        if (!(d >= '0' && d <= '9')) fail("invalid number");
        while (peek_or_null() >= '0' && peek_or_null() <= '9') ++index_;
    }
}

void Reader::ignore_value() {
    // Iterative, so a deeply nested skipped value cannot exhaust the stack;
    // the nesting limit still applies.
    std::vector<char> stack;
    // Restore's destructor puts the depth budget back on every exit, including a thrown error, so
    // that levels left open by a failure are not counted later.
    const int depth_at_entry = remaining_depth_;
    struct Restore {
        Reader& r;
        int depth;
        ~Restore() { r.remaining_depth_ = depth; }
    } restore{*this, depth_at_entry};
    // The container whose element was just read is held here rather than on the stack. The stack
    // holds only the containers outside it.
    std::optional<char> enclosing;
    while (true) {
        auto peek = parse_whitespace();
        if (!peek) peek_fail("EOF while parsing a value");
        std::optional<char> frame;
        switch (*peek) {
            case 'n': eat_char(); parse_ident("ull"); break;
            case 't': eat_char(); parse_ident("rue"); break;
            case 'f': eat_char(); parse_ident("alse"); break;
            case '-': eat_char(); ignore_integer(); break;
            case '"': {
                eat_char();
                (void)parse_string();
                break;
            }
            case '[':
            case '{':
                // Opening a new container pushes the one it sits in, so the stack lists the
                // containers open around it, outermost first.
                if (enclosing) stack.push_back(*enclosing);
                enclosing.reset();
                enter_nested();
                eat_char();
                frame = *peek;
                break;
            default:
                if (*peek >= '0' && *peek <= '9') {
                    ignore_integer();
                    break;
                }
                peek_fail("expected value");
        }
        bool accept_comma;
        char cur;
        // Right after [ or {, no comma is allowed: the next character must close the container or
        // start its first element.
        if (frame) {
            accept_comma = false;
            cur = *frame;
        } else if (enclosing) {
            accept_comma = true;
            cur = *enclosing;
            enclosing.reset();
        } else if (!stack.empty()) {
            accept_comma = true;
            cur = stack.back();
            stack.pop_back();
        } else {
            // A top-level scalar has now been skipped completely.
            return;
        }
        bool done = false;
        while (true) {
            auto w = parse_whitespace();
            if (w && *w == ',' && accept_comma) {
                eat_char();
                break;
            }
            // A matching close bracket ends the container and resumes its parent, where a comma or
            // the parent's own close may follow.
            if (w && ((*w == ']' && cur == '[') || (*w == '}' && cur == '{'))) {
                eat_char();
                leave_nested();
                if (stack.empty()) {
                    done = true;
                    break;
                }
                cur = stack.back();
                stack.pop_back();
                accept_comma = true;
                continue;
            }
            if (w) {
                if (accept_comma) peek_fail(cur == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
                break;
            }
            peek_fail(cur == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
        }
        if (done) return;
        // In an object, the key and colon are read before the next value.
        if (cur == '{') {
            auto w = parse_whitespace();
            if (!w) peek_fail("EOF while parsing an object");
            if (*w != '"') peek_fail("key must be a string");
            eat_char();
            (void)parse_string();
            parse_object_colon();
        }
        enclosing = cur;
    }
}

char Reader::peek_value() {
    auto peek = parse_whitespace();
    if (!peek) peek_fail("EOF while parsing a value");
    return *peek;
}

double Reader::read_f64() {
    const char c = peek_value();
    // Integers are accepted too and converted by as_f64.
    if (c == '-' || (c >= '0' && c <= '9')) return parse_number_at(c).as_f64();
    fail_invalid_type("f64");
}

std::uint64_t Reader::read_u64() {
    const char c = peek_value();
    if (!(c == '-' || (c >= '0' && c <= '9'))) fail_invalid_type("usize");
    const Number n = parse_number_at(c);
    // A negative integer is an invalid value, while a float or "-0" is an invalid type. "-3" gives
    // "invalid value: integer `-3`, expected usize", and "-0" gives "invalid type: floating point
    // `-0.0`".
    if (n.kind == Number::U64) return n.u;
    // A negative integer is the wrong value, anything else the wrong type.
    ReadError e{(n.kind == Number::I64 ? "invalid value: " : "invalid type: ") + n.unexpected().describe() +
                ", expected usize"};
    fix_position(e);
    throw e;
}

bool Reader::read_bool() {
    const char c = peek_value();
    if (c == 't' || c == 'f') return read_bool_literal(*this, c);
    fail_invalid_type("a boolean");
}

// Expects the sequence to close. After a comma, a following ']' is reported as a trailing comma,
// and anything else as trailing characters.
void Reader::end_seq() {
    auto w = parse_whitespace();
    if (!w) peek_fail("EOF while parsing a list");
    if (*w == ']') {
        eat_char();
        return;
    }
    if (*w == ',') {
        eat_char();
        auto n = parse_whitespace();
        if (n && *n == ']') peek_fail("trailing comma");
        peek_fail("trailing characters");
    }
    peek_fail("trailing characters");
}

void Reader::end_map() {
    auto w = parse_whitespace();
    if (!w) peek_fail("EOF while parsing an object");
    if (*w == '}') {
        eat_char();
        return;
    }
    if (*w == ',') peek_fail("trailing comma");
    peek_fail("trailing characters");
}

void Reader::parse_object_colon() {
    auto w = parse_whitespace();
    if (!w) peek_fail("EOF while parsing an object");
    if (*w != ':') peek_fail("expected `:`");
    eat_char();
}

// Returns false at ']', leaving it for end_seq to consume. Otherwise it moves past the separator
// and returns true with the cursor on the element.
bool Reader::next_element(bool& first) {
    auto w = parse_whitespace();
    if (!w) peek_fail("EOF while parsing a list");
    if (*w == ']') return false;
    w = past_separator(*this, first, w, "expected `,` or `]`");
    // A ']' right after a comma is refused.
    if (*w == ']') peek_fail("trailing comma");
    return true;
}

// Returns nullopt at '}', leaving it for end_map to consume. Otherwise it returns the key with the
// cursor after its closing quote; parse_object_colon must come next.
std::optional<std::string> Reader::next_key(bool& first) {
    auto w = parse_whitespace();
    if (!w) peek_fail("EOF while parsing an object");
    if (*w == '}') return std::nullopt;
    w = past_separator(*this, first, w, "expected `,` or `}`");
    if (*w == '"') {
        eat_char();
        return parse_string();
    }
    if (*w == '}') peek_fail("trailing comma");
    peek_fail("key must be a string");
}

void Reader::end() {
    // Only whitespace may follow the top-level value.
    if (parse_whitespace()) peek_fail("trailing characters");
}

}  // namespace kelvox::json
