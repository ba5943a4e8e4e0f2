/*
 * Tests JSON writing and reading for each ring buffer type. Each test checks the exact text
 * written, reads that text back and compares it equal to the original, then checks the reader's
 * messages for bad input. Buffer keeps the last of a repeated key; it and the multi-series buffers
 * skip unknown keys, while the fixed-size buffers refuse both unknown and repeated keys. The
 * Buffer and fixed readers take positions as they stand and leave them to validate. read_error and
 * read_ok unwrap json::parse, whose result holds either the value or a message string.
 */
#include <string>
#include <variant>

#include "check.hpp"
#include "ring_buffer/fixed_single_buffer/fixed_mirror_buffer.hpp"
#include "ring_buffer/fixed_single_buffer/single_buffer.hpp"
#include "ring_buffer/multi_buffer/multi_buffer.hpp"
#include "ring_buffer/multi_type_buffer/multi_type_buffer.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using single_buffer::Buffer;
using Pair = json::Numbers<2>;  // the element of the rings that keep a pair per bar

namespace ring_json_test {
// The reader's full message for a text that must fail, or "<read>" (no
// restore checks: the owners run them).
template <class T>
std::string read_error(std::string_view text) {
    // The variant holds either the parsed T or the reader's message string; only the message case
    // returns text here.
    auto r = json::parse<T>(text);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    return "<read>";
}
template <class T>
T read_ok(std::string_view text) {
    auto r = json::parse<T>(text);
    if (auto* e = std::get_if<std::string>(&r)) {
        ::check::fail(__FILE__, __LINE__, "unexpected read failure: " + *e);
        throw ::check::Stop{};
    }
    return std::get<T>(std::move(r));
}
}  // namespace ring_json_test
using ring_json_test::read_error;
using ring_json_test::read_ok;

TEST(buffer_json_writes_slot_order) {
    Buffer<double> b(3);
    // A fresh Buffer(3) writes its three zero slots with count 0, so the text shows storage, not
    // only the pushed values.
    CHECK_EQ(json::to_json(b), std::string(R"({"vals":[0.0,0.0,0.0],"index":0,"capacity":3,"count":0,"prev_idx":0})"));
    for (double x : {1.5, 2.5, 3.5, 4.5}) b.push(x);
    const std::string text = json::to_json(b);
    // Four pushes into three slots: 4.5 overwrote slot 0, so vals are in slot order, index 1 is
    // the next write and prev_idx 0 is the newest slot.
    CHECK_EQ(text, std::string(R"({"vals":[4.5,2.5,3.5],"index":1,"capacity":3,"count":3,"prev_idx":0})"));
    CHECK(read_ok<Buffer<double>>(text) == b);

    Buffer<Pair> l(3);
    for (double x : {1.5, 2.5, 3.5, 4.5}) l.push(Pair{x, -x});
    // Pair elements appear as two-number arrays inside vals.
    CHECK_EQ(json::to_json(l),
             std::string(R"({"vals":[[4.5,-4.5],[2.5,-2.5],[3.5,-3.5]],"index":1,"capacity":3,"count":3,"prev_idx":0})"));

    Buffer<double> nan(1);
    nan.push(std::nan(""));
    // A NaN value is written as null.
    CHECK_EQ(json::to_json(nan), std::string(R"({"vals":[null],"index":0,"capacity":1,"count":1,"prev_idx":0})"));
}

TEST(buffer_json_reader_policy) {
    // Any key order, unknown keys skipped whatever their value, last repeat wins.
    auto b = read_ok<Buffer<double>>(
        R"({"prev_idx":1,"index":7,"extra":{"a":[1,{}]},"count":2,"capacity":3,"vals":[1.5,2.5,0.0],"index":2})");
    // index appears twice, 7 then 2, and the later 2 is kept.
    CHECK_EQ(b.index, 2u);
    CHECK_EQ(b.prev_idx, 1u);
    CHECK_EQ(b.vals, (std::vector<double>{1.5, 2.5, 0.0}));
    // Positions are taken as they stand; the owner refuses them.
    auto odd = read_ok<Buffer<double>>(R"({"vals":[1.0],"index":5,"capacity":3,"count":9,"prev_idx":0})");
    // The reader took count 9 and index 5 with a single value; validate with capacity 3 returns a
    // refusal.
    CHECK(odd.validate(3).has_value());

    // The five-element array form that MultiBuffer reads is refused for Buffer.
    CHECK_EQ(read_error<Buffer<double>>(R"([[1.0],0,1,1,0])"),
             std::string("invalid type: sequence, expected a Buffer struct at line 1 column 0"));
    CHECK_EQ(read_error<Buffer<double>>(R"({"vals":[1.0],"index":0,"capacity":1,"count":1})"),
             std::string("missing field `prev_idx` at line 1 column 47"));
    CHECK(read_error<Buffer<double>>(R"({"vals":[null],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("invalid type: null, expected f64"));

    auto l = read_ok<Buffer<Pair>>(R"({"vals":[[1.0,2.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})");
    CHECK_EQ(l.vals[0][1], 2.0);
    // Pair arrays must hold exactly two numbers: one gives an invalid-length message, and three
    // fails as trailing characters.
    CHECK(read_error<Buffer<Pair>>(R"({"vals":[[1.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("invalid length 1, expected an array of length 2"));
    CHECK(read_error<Buffer<Pair>>(R"({"vals":[[1.0,2.0,3.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("trailing characters"));
}

TEST(fixed_ring_json_is_strict) {
    using F3 = fixed_single_buffer::FixedRingBuffer<double, 3>;
    F3 b;
    b.push(1.5);
    b.push(2.5);
    const std::string text = json::to_json(b);
    // Fixed buffers write only vals, index and count; the capacity is the template's N.
    CHECK_EQ(text, std::string(R"({"vals":[1.5,2.5,0.0],"index":2,"count":2})"));
    CHECK(read_ok<F3>(text) == b);
    CHECK(read_ok<F3>(R"({"count":2,"index":2,"vals":[1.5,2.5,0.0]})") == b);

    struct Case {
        const char* text;
        const char* message;
    };
    // Each bad text is paired with the whole message: too many vals, an unknown capacity key, a
    // missing count, a repeated index and the array form are all refused.
    const Case cases[] = {
        {R"({"vals":[1.5,2.5,0.0,9.0],"index":2,"count":2})",
         "invalid length 4, expected vals array of length N at line 1 column 46"},
        {R"({"vals":[1.5,2.5,0.0],"index":2,"count":2,"capacity":3})",
         "unknown field `capacity`, expected one of `vals`, `index`, `count` at line 1 column 52"},
        {R"({"vals":[1.5,2.5,0.0],"index":2})", "missing field `count` at line 1 column 32"},
        {R"({"index":1,"vals":[1.5,2.5,0.0],"index":2,"count":2})", "duplicate field `index` at line 1 column 39"},
        {R"([[1.5,2.5,0.0],2,2])", "invalid type: sequence, expected struct FixedRingBuffer at line 1 column 0"},
    };
    for (const Case& c : cases) CHECK_EQ(read_error<F3>(c.text), std::string(c.message));

    // Positions are not compared with N by the reader itself; validate()
    // refuses them, and a checked whole-text read runs it.
    const F3 odd = read_ok<F3>(R"({"vals":[1.5,2.5,0.0],"index":3,"count":4})");
    CHECK_EQ(odd.index, 3u);
    auto checked = json::from_json<F3>(R"({"vals":[1.5,2.5,0.0],"index":3,"count":4})");
    REQUIRE(checked.index() == 1);
    CHECK_EQ(std::get<1>(checked), std::string("invalid value: integer `3`, expected index below 3"));

    using L7 = fixed_single_buffer::FixedRingBuffer<Pair, 7>;
    L7 l;
    l.push(Pair{1.0, 2.0});
    const std::string lt = json::to_json(l);
    // Unwritten Pair slots are written as [0.0,0.0].
    CHECK(lt.starts_with(R"({"vals":[[1.0,2.0],[0.0,0.0],)"));
    const L7 lb = read_ok<L7>(lt);
    CHECK_EQ(lb.vals[0][1], 2.0);
}

TEST(fixed_mirror_json_is_strict) {
    using M3 = fixed_single_buffer::FixedMirrorBuffer<double, 3>;
    M3 b;
    for (double x : {1.0, 2.0, 3.0, 4.0}) b.push(x);
    const std::string text = json::to_json(b);
    // After 1..4 go into three slots, ring holds {4, 2, 3} in slot order and view holds the window
    // oldest first, {2, 3, 4}.
    CHECK_EQ(text, std::string(R"({"ring":[4.0,2.0,3.0],"view":[2.0,3.0,4.0],"index":1,"count":3})"));
    CHECK(read_ok<M3>(text) == b);
    // "ring" is checked before "view".
    CHECK_EQ(read_error<M3>(R"({"view":[1.0],"ring":[1.0],"index":0,"count":0})"),
             std::string("invalid length 1, expected ring array of length N at line 1 column 47"));
    // Column 55 is again the closing brace, this time of the longer text.
    CHECK_EQ(read_error<M3>(R"({"ring":[1.0,2.0,3.0],"view":[1.0],"index":0,"count":0})"),
             std::string("invalid length 1, expected view array of length N at line 1 column 55"));
    CHECK_EQ(read_error<M3>(R"(null)"),
             std::string("invalid type: null, expected struct FixedMirrorBuffer at line 1 column 4"));
    // A repeated ring key is refused rather than overwritten.
    CHECK(read_error<M3>(R"({"ring":[1.0,2.0,3.0],"ring":[1.0,2.0,3.0]})").starts_with("duplicate field `ring`"));
}

TEST(two_channel_buffer_json_both_forms) {
    using M2 = multi_buffer::MultiBuffer<double, 2>;
    M2 m(3);
    m.push({1.5, 10.5});
    m.push({2.5, 20.5});
    const std::string text = json::to_json(m);
    // vals holds one slot array per channel, and the channels share index, count and prev_idx.
    CHECK_EQ(text,
             std::string(R"({"vals":[[1.5,2.5,0.0],[10.5,20.5,0.0]],"index":2,"capacity":3,"count":2,"prev_idx":1})"));
    CHECK(read_ok<M2>(text) == m);

    // The array form lists vals, index, capacity, count and prev_idx in that order, here with one
    // slot per channel.
    auto arr = read_ok<M2>(R"([[[1.5],[2.5]],0,1,1,0])");
    CHECK_EQ(arr.vals[1], (std::vector<double>{2.5}));
    CHECK_EQ(arr.count, 1u);
    // The object form with an unknown key reads to the same buffer.
    CHECK(read_ok<M2>(R"({"vals":[[1.5],[2.5]],"other":[1],"index":0,"capacity":1,"count":1,"prev_idx":0})") == arr);

    // The number of channel arrays must equal the template's 2.
    CHECK(read_error<M2>(R"({"vals":[[1.5],[2.5],[3.5]],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("Expected 2 buffers, got 3"));
    // Four array elements are too few, and six leave trailing characters.
    CHECK(read_error<M2>(R"([[[1.5],[2.5]],0,1,1])")
              .starts_with("invalid length 4, expected struct MultiBufferSerde with 5 elements"));
    CHECK(read_error<M2>(R"([[[1.5],[2.5]],0,1,1,0,7])").starts_with("trailing characters"));
    CHECK(read_error<M2>(R"({"vals":[[1.5],[2.5]],"index":0,"index":0})").starts_with("duplicate field `index`"));
    CHECK(read_error<M2>(R"({"vals":[[1.5],[2.5]],"index":0,"capacity":1,"count":1})").starts_with("missing field `prev_idx`"));
    CHECK(read_error<M2>(R"("x")").starts_with("invalid type: string \"x\", expected struct MultiBufferSerde"));
}

TEST(mixed_type_buffer_json) {
    using MT = multi_type_buffer::MultiTypeBuffer<double, Pair>;
    MT m(2);
    m.push(1.5, Pair{0.25, 0.75});
    const std::string text = json::to_json(m);
    // Position fields come first, and vecs holds one array per element type, with the Pair series
    // as arrays of two.
    CHECK_EQ(text, std::string(R"({"index":1,"capacity":2,"count":1,"prev_idx":0,"vecs":[[1.5,0.0],[[0.25,0.75],[0.0,0.0]]]})"));
    auto back = read_ok<MT>(text);
    // Compared by writing the text again rather than with ==.
    CHECK_EQ(json::to_json(back), text);
    auto moved = read_ok<MT>(R"({"vecs":[[1.5,0.0],[[0.25,0.75],[0.0,0.0]]],"index":1,"capacity":2,"count":1,"prev_idx":0,"x":1})");
    CHECK_EQ(json::to_json(moved), text);
    CHECK(read_error<MT>(R"({"index":1,"count":1,"prev_idx":0,"vecs":[[],[]]})").starts_with("missing field `capacity`"));
    CHECK(read_error<MT>(R"([1,2,1,0,[[],[]]])").starts_with("invalid type: sequence, expected a MultiTypeBuffer struct"));
    // A vecs with only one series is refused.
    CHECK(read_error<MT>(R"({"index":1,"capacity":2,"count":1,"prev_idx":0,"vecs":[[1.5,0.0]]})").starts_with("invalid length 1"));
}

TEST(ring_json_nesting_is_bounded) {
    // Deeply nested text in a skipped key is refused, not recursed into.
    std::string deep = R"({"vals":[],"index":0,"capacity":0,"count":0,"prev_idx":0,"x":)";
    // The 200 nested arrays sit under an unknown key that would otherwise be skipped; the reader
    // stops with a recursion-limit error instead.
    deep += std::string(200, '[') + std::string(200, ']') + "}";
    CHECK(read_error<Buffer<double>>(deep).starts_with("recursion limit exceeded"));
}
