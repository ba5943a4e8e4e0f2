// The candlestick computation over whole series, its continuation and its
// saved state.
#include <cmath>
#include <string>
#include <vector>

#include "check.hpp"
#include "indicators/candlestick/candlestick.hpp"

using namespace kelvox;
namespace cs = kelvox::indicators::candlestick;
using cs::ForecastType;

namespace candle_indicator_test {

// Four parallel price columns. size() reads only the opens, so callers keep the columns the same
// length unless a test shortens one on purpose.
struct Series {
    std::vector<double> o, h, l, c;
    std::size_t size() const { return o.size(); }
    Series slice(std::size_t from, std::size_t to) const {
        // Copies the half-open range [from, to) of one column. Both bounds must lie within that
        // column, because the iterator arithmetic is not checked.
        auto cut = [&](const std::vector<double>& v) { return std::vector<double>(v.begin() + from, v.begin() + to); };
        return {cut(o), cut(h), cut(l), cut(c)};
    }
};

// A wavy market with varied bar shapes so that many patterns occur.
Series market(std::size_t n) {
    // Each open starts at the previous close plus a small fast wave, so consecutive bars stay near
    // each other. Closes follow slower waves around 100.
    Series s;
    double price = 100;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = double(i);
        const double drift = 3.0 * std::sin(x * 0.17) + 1.5 * std::sin(x * 0.53);
        const double open = price + 0.4 * std::sin(x * 1.7);
        const double close = 100 + drift + 0.8 * std::sin(x * 2.3);
        // Every seventh bar gets no upper shadow and every fifth no lower shadow. Bar 0 meets both
        // rules and also the every-eleventh rule below, so its open, close, high and low are all
        // 100.
        const double up = std::fabs(std::sin(x * 0.9)) * 1.2 * (i % 7 == 0 ? 0.0 : 1.0);
        const double down = std::fabs(std::cos(x * 1.1)) * 1.2 * (i % 5 == 0 ? 0.0 : 1.0);
        s.o.push_back(open);
        // Every eleventh bar closes at its open, which gives zero-body bars.
        s.c.push_back(i % 11 == 0 ? open : close);
        s.h.push_back(std::max(open, s.c.back()) + up);
        s.l.push_back(std::min(open, s.c.back()) - down);
        price = s.c.back();
    }
    return s;
}

// Calls the whole-series entry point. With no filter by default, any recognised pattern may appear
// in the entries.
Result<cs::Output> run(const Series& s, cs::Options opt = cs::default_options,
                       std::optional<ForecastType> f = std::nullopt) {
    return cs::indicator(s.o, s.h, s.l, s.c, opt, f);
}

}  // namespace candle_indicator_test

// Entry counts follow bars − min_data + 1. Default periods need 35 bars, so 35 bars give one entry
// and 100 give 66. {30, 20, 9} needs 36 bars and {1, 1, 1} needs 8.
TEST(candle_indicator_lengths_and_errors) {
    using namespace candle_indicator_test;
    const Series s = market(100);
    {
        auto r = run(s.slice(0, 35));
        REQUIRE(r.ok());
        CHECK_EQ(r.value().entries.size(), 1u);
    }
    CHECK(run(s.slice(0, 34)).error() == IndicatorError::NotEnoughData);
    CHECK_EQ(run(s).value().entries.size(), 66u);
    CHECK_EQ(run(s.slice(0, 36), {30, 20, 9}).value().entries.size(), 1u);
    CHECK(run(s.slice(0, 35), {30, 20, 9}).error() == IndicatorError::NotEnoughData);
    CHECK_EQ(run(s.slice(0, 8), {1, 1, 1}).value().entries.size(), 1u);
    // A period of 1.9 needs the same 8 bars as a period of 1.
    CHECK_EQ(run(s.slice(0, 8), {1.9, 1.9, 1.9}).value().entries.size(), 1u);
    // Periods below one, NaN periods and negative periods are refused as options, even though
    // min_data still returns a length for such values.
    CHECK(run(s, {0.5, 20, 9}).error() == IndicatorError::InvalidOptions);
    CHECK(run(s, {14, std::nan(""), 9}).error() == IndicatorError::InvalidOptions);
    CHECK(run(s, {14, 20, -1}).error() == IndicatorError::InvalidOptions);
    // An empty series counts as too short, not as mismatched inputs.
    CHECK(run(Series{}).error() == IndicatorError::NotEnoughData);
    // Huge periods: the minimum length saturates instead of wrapping.
    CHECK(run(s, {1e300, 1, 1}).error() == IndicatorError::NotEnoughData);
    // Each period is below the u64 maximum, but their sum, 3.6e19, is not. A wrapped sum would be
    // small enough to pass the length check.
    CHECK(run(s, {14, 1.8e19, 1.8e19}).error() == IndicatorError::NotEnoughData);
    Series uneven = s.slice(0, 35);
    // Dropping one close makes the columns unequal while the opens still hold 35 bars, so a length
    // check on the opens alone would pass.
    uneven.c.pop_back();
    CHECK(run(uneven).error() == IndicatorError::InvalidInputs);
    // Options before lengths.
    CHECK(run(uneven, {0, 1, 1}).error() == IndicatorError::InvalidOptions);
}

TEST(candle_min_data_is_exact) {
    // For these periods min_data is six more than the warm-up length: 29 + 6 = 35 and 30 + 6 = 36.
    CHECK(cs::min_data(cs::default_options) == 35);
    CHECK(cs::min_data({30, 20, 9}) == 36);
    // min_data does not validate: periods that indicator refuses still get a length.
    CHECK(cs::min_data({0, 0, 0}) == 6);
    CHECK(cs::min_data({std::nan(""), -4, 2.5}) == 8);
    // 1.8446744073709552e19 is 2^64, just past the u64 range, and each period counts as u64_max.
    // The sum is held in the wider MinLen, so it does not wrap.
    const math::MinLen big = cs::min_data({1, 1.8446744073709552e19, 1.8446744073709552e19});
    CHECK(big == math::widen(math::u64_max) + math::widen(math::u64_max) + 6);
    CHECK_EQ(cs::error_message(IndicatorError::NotEnoughData),
             std::string_view("Not enough data: supply at least min_data(options) bars"));
    const auto& info = cs::info();
    CHECK_EQ(info.name, std::string_view("candlestick"));
    CHECK_EQ(info.full_name, std::string_view("Candle Stick Indicator"));
    CHECK_EQ(info.inputs.size(), 4u);
    CHECK_EQ(info.display_groups[0].label, std::string_view("CANDLESTICK"));
}

TEST(candle_split_runs_give_the_same_entries) {
    using namespace candle_indicator_test;
    const Series s = market(300);
    // Runs once unfiltered and once restricted to bullish reversals, so continuation must also
    // reproduce filtered output.
    for (const std::optional<ForecastType> f : {std::optional<ForecastType>{}, std::optional(ForecastType::BullishReversal)}) {
        auto whole = run(s, cs::default_options, f);
        REQUIRE(whole.ok());
        const auto& all = whole.value().entries;
        std::size_t found = 0;
        for (const auto& e : all) {
            // An entry that is present never holds an empty pattern list.
            if (e) {
                CHECK(!e->empty());
                ++found;
            }
        }
        CHECK(found > 10);  // the fixture must actually exercise the matcher
        // First call on the minimum length, then continuations of 1, 2, 3, ... bars.
        auto first = run(s.slice(0, 35), cs::default_options, f);
        REQUIRE(first.ok());
        cs::IndicatorState st = first.value().state;
        cs::Entries joined = first.value().entries;
        // Chunk sizes grow by one, giving split points 36, 38, 41, 45 and so on. The min below
        // trims the last chunk to the end of the series.
        std::size_t at = 35, step = 1;
        while (at < s.size()) {
            const std::size_t to = std::min(s.size(), at + step);
            const Series part = s.slice(at, to);
            // Continuation updates st in place and returns one entry per new bar, with no warm-up
            // bars dropped.
            auto more = st.batch_indicator(part.o, part.h, part.l, part.c, f);
            REQUIRE(more.ok());
            CHECK_EQ(more.value().size(), to - at);
            joined.insert(joined.end(), more.value().begin(), more.value().end());
            // Whatever the chunk size, the saved opens and closes are exactly the last five bars
            // seen.
            CHECK(st.open == std::vector<double>(s.o.begin() + to - 5, s.o.begin() + to));
            CHECK(st.close == std::vector<double>(s.c.begin() + to - 5, s.c.begin() + to));
            at = to;
            ++step;
        }
        CHECK(joined == all);
        // The final state after all chunks must also equal the one-shot state, so any later
        // continuation from either gives the same results.
        CHECK(st == whole.value().state);
    }
}

TEST(candle_batch_errors_leave_the_state) {
    using namespace candle_indicator_test;
    const Series s = market(60);
    auto r = run(s);
    REQUIRE(r.ok());
    cs::IndicatorState st = r.value().state;
    const cs::IndicatorState before = st;
    const std::vector<double> none, two = {1, 2}, three = {1, 2, 3};
    // Both failures must return before st is modified. The copy in before shows that no field
    // changed.
    CHECK(st.batch_indicator(none, none, none, none, std::nullopt).error() == IndicatorError::NotEnoughData);
    CHECK(st.batch_indicator(three, three, two, three, std::nullopt).error() == IndicatorError::InvalidInputs);
    CHECK(st == before);
}

TEST(candle_state_json_round_trip_and_refusals) {
    using namespace candle_indicator_test;
    const Series s = market(120);
    // With a warm-up of 29, bars 29 through 78 are classified. That is 50 pushes, ten full turns
    // of the five-record ring, so index is 0, which the index searches below rely on.
    auto r = run(s.slice(0, 79));  // 50 records pushed: the ring index is back at 0
    REQUIRE(r.ok());
    const cs::IndicatorState st = r.value().state;
    const std::string text = cs::to_json(st);
    // rfind at position 0 is a prefix test, so the writer must emit these keys in this fixed
    // order.
    CHECK(text.rfind("{\"state\":{\"ema_state\":{\"ema\":[", 0) == 0);
    CHECK(text.find("\"pattern_test\":{\"bars\":{\"ring\":[{\"mandatory\":") != std::string::npos);
    CHECK(text.find("\"index\":0,\"count\":5},\"last_trend\":") != std::string::npos);
    // from_json yields a variant: alternative 0 is the state and alternative 1 is the refusal
    // message.
    auto back = cs::from_json(text);
    REQUIRE(back.index() == 0);
    cs::IndicatorState restored = std::get<0>(back);
    CHECK(restored == st);
    // The restored state continues exactly like the original.
    cs::IndicatorState original = st;
    const Series rest = s.slice(79, 120);
    CHECK(original.batch_indicator(rest.o, rest.h, rest.l, rest.c, std::nullopt).value() ==
          restored.batch_indicator(rest.o, rest.h, rest.l, rest.c, std::nullopt).value());

    auto refused = [](const std::string& t) {
        auto v = cs::from_json(t);
        // Returns the refusal message, or an empty string when the text is accepted.
        return v.index() == 1 ? std::get<1>(v) : std::string();
    };
    // Edits only the first occurrence. REQUIRE stops the test if the fragment is absent, so these
    // cases depend on the writer's exact layout.
    auto replace = [&](std::string from, std::string to) {
        std::string t = text;
        const auto at = t.find(from);
        REQUIRE(at != std::string::npos);
        t.replace(at, from.size(), to);
        return t;
    };
    CHECK(refused("{}").rfind("missing field `state`", 0) == 0);
    // History lists must hold five values, window positions must be in range.
    const std::string open_key = "\"open\":[";
    const auto open_at = text.find(open_key) + open_key.size();
    std::string four_opens = text;
    // Erases the first value and its trailing comma, leaving four opens.
    four_opens.erase(open_at, text.find(',', open_at) + 1 - open_at);
    CHECK_EQ(refused(four_opens), std::string("invalid length 4, expected open with 5 elements"));
    // The ring has five slots, so 5 is the first index out of range, while count may still reach
    // 5.
    CHECK_EQ(refused(replace("\"index\":0", "\"index\":5")),
             std::string("invalid value: integer `5`, expected index below 5"));
    CHECK_EQ(refused(replace("\"count\":5", "\"count\":6")),
             std::string("invalid value: integer `6`, expected count at most 5"));
    // Unknown keys inside a ring record are accepted, whereas unknown keys in bars and ema_state
    // are refused below.
    CHECK(refused(replace("\"ring\":[{\"mandatory\":", "\"ring\":[{\"extra\":1,\"mandatory\":")).empty());
    CHECK(refused(replace("\"ring\":[", "\"ring\":[{\"mandatory\":0,\"lazy_value\":0,\"lazy_computed\":0},"))
              .rfind("invalid length 6, expected ring array of length N", 0) == 0);
    CHECK(refused(replace("\"bars\":{", "\"bars\":{\"other\":1,")).rfind("unknown field `other`", 0) == 0);
    CHECK(refused(replace("\"ema_state\":{", "\"ema_state\":{\"other\":1,")).rfind("unknown field `other`", 0) == 0);
    // 65536 is 2^16, one past the largest u16.
    CHECK(refused(replace("\"lazy_value\":0", "\"lazy_value\":65536"))
              .rfind("invalid value: integer `65536`, expected u16", 0) == 0);
    // A repeated averages key keeps the later value.
    auto twice = cs::from_json(replace("\"ema_state\":{", "\"ema_state\":{\"ema_line\":1.5,"));
    CHECK(twice.index() == 0);
    // Non-finite numbers are written as null and cannot be read back.
    cs::IndicatorState nan_state = st;
    nan_state.open[0] = std::nan("");
    CHECK(!refused(cs::to_json(nan_state)).empty());
}
