// The pattern catalogue, the candidate lists derived from it, and matching.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "candle_indicators/candle_patterns/candle_patterns.hpp"
#include "candle_indicators/registry.hpp"
#include "check.hpp"

using namespace kelvox::candle_indicators;
using candle_patterns::CandlePattern;
using types::ForecastType;
using P = CandlePattern;

namespace candle_registry_test {

// Builds the candidate list for one dispatch cell (bars n, family f, trend t, key k), optionally
// limited to one forecast, by reading the cell's row range and mapping each row back to its
// pattern.
std::vector<P> list(std::size_t n, std::size_t f, std::size_t t, std::size_t k,
                    std::optional<ForecastType> filter = std::nullopt) {
    const auto& reg = registry::pattern_register();
    // The filter selects which dispatch table is read, and dispatch_index flattens (n, f, t, k)
    // into that table's cell index.
    const auto r = registry::dispatch_table(filter)[registry::dispatch_index(n, f, t, k)];
    std::vector<P> out;
    // The range's start and end index into reg.rows(n), so the same n must pick both the cell and
    // the rows.
    for (auto i = r.start; i < r.end; ++i) out.push_back(static_cast<P>(reg.rows(n)[i].trailer.pattern));
    return out;
}

}  // namespace candle_registry_test

TEST(candle_catalogue_information) {
    CHECK_EQ(candle_patterns::get_info(P::TurnUp).full_name, std::string_view("Turn UP"));
    CHECK_EQ(candle_patterns::get_info(P::UniqueThreeRiverBottom).japanese_name,
             std::string_view(" sankawa soko zuka"));
    // These two patterns are expected to share one Japanese name, so that field does not identify
    // a pattern.
    CHECK_EQ(candle_patterns::get_info(P::AdvanceBlock).japanese_name,
             candle_patterns::get_info(P::Deliberation).japanese_name);
    CHECK_EQ(candle_patterns::get_info(P::DownsideGapThreemethods).japanese_name,
             candle_patterns::get_info(P::ThreeStarsInTheSouth).japanese_name);
    const auto& cbs = candle_patterns::get_info(P::ConcealingBabySwallow);
    CHECK_EQ(cbs.bars, 4u);
    CHECK(cbs.forecast == ForecastType::BullishReversal);
    // The spellings differ in case ("Belthold" against "BeltHold"), and name() is expected to
    // return each exactly as written here.
    CHECK_EQ(candle_patterns::name(P::BearishBelthold), std::string_view("BearishBelthold"));
    CHECK_EQ(candle_patterns::name(P::BullishBeltHold), std::string_view("BullishBeltHold"));
    CHECK_EQ(candle_patterns::name(P::BullishThreeLineStrike), std::string_view("BullishThreeLineStrike"));
    CHECK_EQ(types::forecast_name(ForecastType::BearishContinuation), std::string_view("BearishContinuation"));
    // Every enumerator from 0 to pattern_count - 1 goes into a set; an equal size means no two
    // share a name.
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < candle_patterns::pattern_count; ++i)
        names.insert(candle_patterns::name(static_cast<P>(i)));
    CHECK_EQ(names.size(), candle_patterns::pattern_count);
}

TEST(candle_definitions_agree_with_the_catalogue) {
    const auto& defs = registry::compiled_definitions();
    // Indexed directly by bar count; slot 0 stays unused.
    std::size_t per_length[5] = {};
    std::size_t unchecked = 0;
    for (std::size_t i = 0; i < defs.size(); ++i) {
        const auto& d = defs[i];
        // Definitions must sit at the index of their own pattern enumerator, so indexing defs by a
        // pattern is valid.
        CHECK(static_cast<std::size_t>(d.pattern) == i);
        CHECK_EQ(std::uint32_t(d.bars), candle_patterns::get_info(d.pattern).bars);
        ++per_length[d.bars];
        if (!d.check_first) ++unchecked;
        // The first condition never tests property bits.
        CHECK_EQ(d.conditions[0].property_mask, 0u);
    }
    // 12 + 34 + 28 + 3 gives 77 definitions.
    CHECK_EQ(per_length[1], 12u);
    CHECK_EQ(per_length[2], 34u);
    CHECK_EQ(per_length[3], 28u);
    CHECK_EQ(per_length[4], 3u);
    CHECK_EQ(unchecked, 6u);
    // Each priority list names every definition of its length once, with the
    // forecast groups in enumerator order.
    for (std::size_t n = 1; n <= 4; ++n) {
        const auto order = registry::priority_order(n);
        CHECK_EQ(order.size(), per_length[n]);
        std::set<P> seen(order.begin(), order.end());
        CHECK_EQ(seen.size(), order.size());
        for (std::size_t i = 1; i < order.size(); ++i)
            CHECK(candle_patterns::get_info(order[i - 1]).forecast <= candle_patterns::get_info(order[i]).forecast);
    }
    // Spot checks of the notation: Hammer's bar is L0 or L1, LR, not SL, SU, P13.
    const auto& h = defs[static_cast<std::size_t>(P::Hammer)].conditions[1];
    namespace b = registry::bits;
    // A bit in mask but absent from value must be clear on the bar; here that is short_lower.
    CHECK_EQ(h.mask, b::type_mask | b::long_range | b::short_lower | b::short_upper);
    CHECK_EQ(h.value, registry::type_bit(registry::CandleType::L0) | registry::type_bit(registry::CandleType::L1) |
                          b::long_range | b::short_upper);
    // Property 13 is in both mask and values, so it must be set.
    CHECK_EQ(h.property_mask, 1u << 13);
    CHECK_EQ(h.property_values, 1u << 13);
    const auto& g = defs[static_cast<std::size_t>(P::GappingDownDoji)].conditions;
    // The first bar accepts every candle type except D4.
    CHECK_EQ(g[0].value & b::type_mask, b::type_mask & ~registry::type_bit(registry::CandleType::D4));
    // Properties 4, 6, 7 and 9 are tested with zero values, so all four must be clear.
    CHECK_EQ(g[1].property_mask, (1u << 4) | (1u << 6) | (1u << 7) | (1u << 9));
    CHECK_EQ(g[1].property_values, 0u);
    CHECK_EQ(g[1].gap_hint, 1u);
    CHECK(!defs[static_cast<std::size_t>(P::BullishTriStar)].check_first);
    // check_first is false, yet the first condition still tests the uptrend bit.
    CHECK(defs[static_cast<std::size_t>(P::BullishTriStar)].conditions[0].mask & b::uptrend);
}

TEST(candle_candidate_lists) {
    using candle_registry_test::list;
    const auto& reg = registry::pattern_register();
    // Rows outnumber definitions because a pattern can appear in several cells. For example, 12
    // one-bar definitions fill 64 rows.
    CHECK_EQ(reg.rows(1).size(), 64u);
    CHECK_EQ(reg.rows(2).size(), 119u);
    CHECK_EQ(reg.rows(3).size(), 73u);
    CHECK_EQ(reg.rows(4).size(), 8u);
    CHECK_EQ(reg.rows(5).size(), 0u);
    // Lists named as examples: (bars, family, trend, key).
    CHECK((list(1, 0, 0, 0) == std::vector<P>{P::TakuriLine, P::BearishStrongLine}));
    CHECK((list(1, 1, 1, 3) == std::vector<P>{P::NorthernDoji, P::GappingUpDoji}));
    CHECK(list(2, 0, 0, 3) == (std::vector<P>{P::BullishEngulfing, P::BullishHarami, P::TweezersBottom, P::TurnUp,
                                              P::BullishMeetingLines, P::BullishTasukiLine, P::Piercing, P::InNeck,
                                              P::Thrusting}));
    CHECK(list(3, 3, 1, 0) ==
          (std::vector<P>{P::ThreeInsideDown, P::ThreeOutsideDown, P::Collapsingdojistar, P::UpsideTasukiGap}));
    // Rows are the unfiltered lists laid end to end; five-bar lists are empty.
    for (std::size_t n = 1; n <= 5; ++n) {
        // Cells are visited in f, t, k order, and each start must equal the previous end. The 32
        // ranges per length therefore tile the rows with no gap or overlap.
        std::uint64_t next = 0;
        for (std::size_t f = 0; f < 4; ++f)
            for (std::size_t t = 0; t < 2; ++t)
                for (std::size_t k = 0; k < 4; ++k) {
                    const auto r = registry::dispatch_table(std::nullopt)[registry::dispatch_index(n, f, t, k)];
                    CHECK_EQ(r.start, next);
                    next = r.end;
                    const auto l = list(n, f, t, k);
                    // No pattern appears twice in one cell.
                    CHECK(std::set<P>(l.begin(), l.end()).size() == l.size());
                    // Each filtered list is the unfiltered one reduced to its forecast.
                    for (std::size_t fc = 0; fc < types::forecast_count; ++fc) {
                        const auto forecast = static_cast<ForecastType>(fc);
                        std::vector<P> expect;
                        for (P p : l)
                            if (candle_patterns::get_info(p).forecast == forecast) expect.push_back(p);
                        // The filtered list must keep the unfiltered order, not just the same
                        // members.
                        CHECK(list(n, f, t, k, forecast) == expect);
                    }
                }
        // The last range ends at the row count. For n = 5, all 32 ranges are empty at 0.
        CHECK_EQ(next, reg.rows(n).size());
    }
    // None of the nine patterns in cell (2, 0, 0, 3) is a BullishContinuation, so filtering leaves
    // nothing.
    CHECK(list(2, 0, 0, 3, ForecastType::BullishContinuation).empty());
    // Of the two one-bar candidates, only TakuriLine is a BullishReversal.
    CHECK((list(1, 0, 0, 0, ForecastType::BullishReversal) == std::vector<P>{P::TakuriLine}));
}
