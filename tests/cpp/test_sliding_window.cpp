// The sliding window states keep their trailing values in: every step sees
// the window and the new values as one run, keeps the right values across
// the compactions, holds less than twice the window, and reads and writes
// the plain array of a vector member.
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "check.hpp"
#include "json/json.hpp"
#include "ring_buffer/sliding_window.hpp"

using kelvox::ring_buffer::SlidingWindow;
namespace json = kelvox::json;

namespace sliding_window_test {

using Values = std::vector<double>;

// Steps a window of `length` values through batches of the given sizes
// (cycled), against a plain vector doing what states did before: append,
// read, erase the front.
void run_against_vector(std::size_t length, const std::vector<std::size_t>& batches, std::size_t steps) {
    Values model;
    for (std::size_t i = 0; i < length; ++i) model.push_back(0.5 + static_cast<double>(i));
    SlidingWindow w(model);
    double next = 1000.0;
    for (std::size_t s = 0; s < steps; ++s) {
        const std::size_t m = batches[s % batches.size()];
        Values fresh;
        for (std::size_t i = 0; i < m; ++i) fresh.push_back(next++);
        Values joined_model = model;
        joined_model.insert(joined_model.end(), fresh.begin(), fresh.end());
        const Values seen = w.slide(fresh, [&](const double* c) { return Values(c, c + length + m); });
        CHECK(seen == joined_model);
        model.assign(joined_model.end() - static_cast<std::ptrdiff_t>(length), joined_model.end());
        REQUIRE(w == model);
        CHECK_EQ(w.size(), length);
        CHECK(w.stored() == length || w.stored() < 2 * length);
        CHECK_EQ(json::to_json(w), json::to_json(model));
    }
}

}  // namespace sliding_window_test

TEST(sliding_window_steps_match_append_and_erase) {
    using sliding_window_test::run_against_vector;
    // One value at a time across several compactions, for windows of 0, 1, a
    // few and many values; batches shorter, equal to and longer than the
    // window (the longest release the storage), and empty ones.
    for (std::size_t length : {0u, 1u, 2u, 3u, 7u, 64u, 100u}) {
        run_against_vector(length, {1}, 5 * length + 7);
        run_against_vector(length, {2, 1, 3}, 3 * length + 9);
        run_against_vector(length, {0, 1}, 2 * length + 5);
        run_against_vector(length, {length}, 6);
        run_against_vector(length, {length + 1, 1, 1}, 9);
        run_against_vector(length, {5 * length + 100, 1}, 8);
    }
}

TEST(sliding_window_compacts_once_per_window) {
    // A window of 5 stepped one value at a time: the storage grows by one per
    // step until the dead prefix is as long as the window, then holds the
    // window alone again.
    SlidingWindow w({1, 2, 3, 4, 5});
    std::vector<std::size_t> stored;
    for (int i = 0; i < 10; ++i) {
        const double x = 6.0 + i;
        w.slide(std::span<const double>(&x, 1), [](const double*) {});
        stored.push_back(w.stored());
    }
    CHECK(stored == (std::vector<std::size_t>{6, 7, 8, 9, 5, 6, 7, 8, 9, 5}));
    CHECK(w == (std::vector<double>{11, 12, 13, 14, 15}));
}

TEST(sliding_window_left_as_it_was_when_the_step_throws) {
    SlidingWindow w({1, 2, 3});
    const double fresh[] = {4, 5};
    w.slide(std::span<const double>(fresh, 1), [](const double*) {});  // a dead prefix of one
    CHECK_THROWS_AS(w.slide(fresh, [](const double*) -> int { throw std::runtime_error("step"); }),
                    std::runtime_error);
    CHECK(w == (std::vector<double>{2, 3, 4}));
    CHECK_EQ(w.stored(), std::size_t{4});
    const double sum = w.slide(fresh, [](const double* c) { return c[0] + c[4]; });
    CHECK_EQ(sum, 7.0);
    CHECK(w == (std::vector<double>{4, 4, 5}));
}

TEST(sliding_window_copies_and_assignments_hold_the_window_alone) {
    SlidingWindow w({1, 2, 3});
    const double fresh[] = {4, 5};
    w.slide(fresh, [](const double*) {});
    REQUIRE(w.stored() > w.size());
    const SlidingWindow copy = w;
    CHECK(copy == w);
    CHECK_EQ(copy.stored(), std::size_t{3});
    SlidingWindow assigned;
    assigned = w;
    CHECK(assigned == (std::vector<double>{3, 4, 5}));
    CHECK_EQ(assigned.stored(), std::size_t{3});
    // From its own values (a state keeping a tail of its window).
    w.assign(w.begin() + 1, w.end());
    CHECK(w == (std::vector<double>{4, 5}));
    CHECK_EQ(w.stored(), std::size_t{2});
    w = std::vector<double>{7, 8, 9, 10};
    CHECK_EQ(w.front(), 7.0);
    CHECK_EQ(w.back(), 10.0);
    CHECK_EQ(w[2], 9.0);
    w.pop_back();
    CHECK(w.to_vector() == (std::vector<double>{7, 8, 9}));
    CHECK(!w.empty());
    CHECK(SlidingWindow().empty());
    // Moved from a window with a dead prefix: empty, and usable again.
    SlidingWindow src({1, 2, 3});
    src.slide(fresh, [](const double*) {});
    SlidingWindow moved = std::move(src);
    CHECK(moved == (std::vector<double>{3, 4, 5}));
    CHECK(src.empty());  // NOLINT: the moved-from state is specified
    src.slide(fresh, [](const double*) {});
    CHECK(src.empty());
    src = std::move(moved);
    CHECK(src == (std::vector<double>{3, 4, 5}));
    CHECK(moved.empty());  // NOLINT
}

TEST(sliding_window_json_is_the_vector_form) {
    // Written oldest first from the start index, NaN as null (which, as for
    // a vector, does not read back); read back whole; refused with the
    // vector's own messages.
    SlidingWindow w({1.5, std::nan(""), -2.0});
    const double fresh[] = {0.25};
    w.slide(fresh, [](const double*) {});
    CHECK_EQ(json::to_json(w), std::string("[null,-2.0,0.25]"));
    w.slide(fresh, [](const double*) {});
    const std::string text = json::to_json(w);
    CHECK_EQ(text, std::string("[-2.0,0.25,0.25]"));
    const auto back = json::parse<SlidingWindow>(text);
    REQUIRE(std::holds_alternative<SlidingWindow>(back));
    CHECK(std::get<SlidingWindow>(back) == w);
    CHECK_EQ(json::to_json(std::get<SlidingWindow>(back)), text);
    CHECK(std::get<SlidingWindow>(json::parse<SlidingWindow>("[]")).empty());
    for (const char* bad : {"{}", "[1,\"a\"]", "[1,2", "[1,]", "3", "null", "[null]"}) {
        const auto a = json::parse<SlidingWindow>(bad);
        const auto b = json::parse<std::vector<double>>(bad);
        REQUIRE(std::holds_alternative<std::string>(a) && std::holds_alternative<std::string>(b));
        CHECK_EQ(std::get<std::string>(a), std::get<std::string>(b));
    }
}
