#include <string>
#include <variant>

#include "check.hpp"
#include "ring_buffer/single_buffer/generic_buffer.hpp"

using namespace kelvox;
using namespace kelvox::ring_buffer;
using single_buffer::Buffer;

namespace ring_json_test {
// The reader's full message for a text that must fail, or "<read>".
template <class T>
std::string read_error(std::string_view text) {
    auto r = json::from_json<T>(text);
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    return "<read>";
}
template <class T>
T read_ok(std::string_view text) {
    auto r = json::from_json<T>(text);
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
    CHECK_EQ(json::to_json(b), std::string(R"({"vals":[0.0,0.0,0.0],"index":0,"capacity":3,"count":0,"prev_idx":0})"));
    for (double x : {1.5, 2.5, 3.5, 4.5}) b.push(x);
    const std::string text = json::to_json(b);
    CHECK_EQ(text, std::string(R"({"vals":[4.5,2.5,3.5],"index":1,"capacity":3,"count":3,"prev_idx":0})"));
    CHECK(read_ok<Buffer<double>>(text) == b);

    Buffer<math::LaneVector<2>> l(3);
    for (double x : {1.5, 2.5, 3.5, 4.5}) l.push(math::LaneVector<2>{x, -x});
    CHECK_EQ(json::to_json(l),
             std::string(R"({"vals":[[4.5,-4.5],[2.5,-2.5],[3.5,-3.5]],"index":1,"capacity":3,"count":3,"prev_idx":0})"));

    Buffer<double> nan(1);
    nan.push(std::nan(""));
    CHECK_EQ(json::to_json(nan), std::string(R"({"vals":[null],"index":0,"capacity":1,"count":1,"prev_idx":0})"));
}

TEST(buffer_json_reader_policy) {
    // Any key order, unknown keys skipped whatever their value, last repeat wins.
    auto b = read_ok<Buffer<double>>(
        R"({"prev_idx":1,"index":7,"extra":{"a":[1,{}]},"count":2,"capacity":3,"vals":[1.5,2.5,0.0],"index":2})");
    CHECK_EQ(b.index, 2u);
    CHECK_EQ(b.prev_idx, 1u);
    CHECK_EQ(b.vals, (std::vector<double>{1.5, 2.5, 0.0}));
    // Positions are taken as they stand; the owner refuses them.
    auto odd = read_ok<Buffer<double>>(R"({"vals":[1.0],"index":5,"capacity":3,"count":9,"prev_idx":0})");
    CHECK(odd.validate(3).has_value());

    CHECK_EQ(read_error<Buffer<double>>(R"([[1.0],0,1,1,0])"),
             std::string("invalid type: sequence, expected a Buffer struct at line 1 column 0"));
    CHECK_EQ(read_error<Buffer<double>>(R"({"vals":[1.0],"index":0,"capacity":1,"count":1})"),
             std::string("missing field `prev_idx` at line 1 column 47"));
    CHECK(read_error<Buffer<double>>(R"({"vals":[null],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("invalid type: null, expected f64"));

    auto l = read_ok<Buffer<math::LaneVector<2>>>(R"({"vals":[[1.0,2.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})");
    CHECK_EQ(l.vals[0][1], 2.0);
    CHECK(read_error<Buffer<math::LaneVector<2>>>(R"({"vals":[[1.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("invalid length 1, expected an array of length 2"));
    CHECK(read_error<Buffer<math::LaneVector<2>>>(R"({"vals":[[1.0,2.0,3.0]],"index":0,"capacity":1,"count":1,"prev_idx":0})")
              .starts_with("trailing characters"));
}
