/*
 * Turns each price bar into a bit record, compiles the text pattern catalogue at compile time, and
 * matches the newest bars of the window against it. classify sets the mandatory bits (candle type,
 * colour, close direction, trend, range, body and shadow flags) from the current averages. The
 * P0-P15 properties comparing a bar with its predecessor are evaluated lazily and cached in the
 * record. build groups the compiled rows by pattern length, the newest bar's family, the trend of
 * the bar before and a colour key, with per-forecast sub-ranges. The matcher walks only the
 * selected range, checking cheap bits first and the pattern's own calc last.
 */
#include "candle_indicators/registry.hpp"

#include <cmath>
#include <stdexcept>

#include "candle_indicators/candle_patterns/definitions.hpp"
#include "candle_indicators/pattern_test.hpp"
#include "core/internal_error.hpp"

namespace kelvox::candle_indicators::registry {

// ---------------------------------------------------------------- classifier

std::uint32_t type_bit_of(TypeIndex t) {
    // Bit offset of each family's first type: R0 at bit 0, D0 at 6, S0 at 11, L0 at 17, so family
    // 2 index 3 (S3) is bit 14; family 4 has one type and ignores the index.
    constexpr std::uint8_t first_bit[4] = {0, 6, 11, 17};
    if (t.family == 4) return bits::wide_shadow;
    ensure(t.family < 4 && t.index < 6, "candle type out of range");
    return 1u << (first_bit[t.family] + t.index);
}

// Tests the type bits in the order regular, doji, shaven, long shadow and returns the first family
// found, or -1 when none of those bits is set.
int family_of(std::uint32_t mandatory) {
    const std::uint32_t t = mandatory & bits::type_mask;
    if (t & bits::regular) return 0;
    if (t & bits::doji) return 1;
    if (t & bits::shaven) return 2;
    if (t & bits::long_shadow) return 3;
    return -1;
}

// Whether x lies beyond the body by at least factor times the body: below the bottom it measures
// the lower shadow, above the top the upper one, inside the body never. With top 10, bottom 9 and
// low 7, 9 - 7 = 2 >= 1 * 1 holds.
bool shadow_at_least(double top, double bottom, double body, double x, double factor) {
    if (x < bottom) return bottom - x >= factor * body;
    if (x > top) return x - top >= factor * body;
    return false;
}

namespace classifier {

// Both thresholds are two products added, not one product by 0.695.
inline bool at_long_threshold(double x, double avg) { return x >= (0.7 * avg) + (-0.005 * avg); }

inline bool is_yes(Tri t) { return t == Tri::Yes; }

}  // namespace classifier

TypeIndex CandleTypes::get_type_fast(WorkingFlags& flags, const pattern_test::State& state, double open,
                                     double high, double low, double close) {
    // ema_body still holds the body average from before this bar.
    const double ref = state.ema_state.ema_body;
    const double top = std::fmax(open, close);
    const double bottom = std::fmin(open, close);
    const double body = std::fabs(open - close);

    // Doji: a body of at most 3% of the reference body; every branch in this block returns a
    // family-1 type.
    if (body <= 0.03 * ref) {
        auto set_shadows = [&](Tri upper, Tri lower) {
            flags.upper_long = upper;
            flags.lower_long = lower;
        };
        // Without a long range, only a bar with no shadows at all is D4; any other doji is D0.
        if (!flags.long_range) {
            if (high - top == 0.0 && bottom - low == 0.0) {
                set_shadows(Tri::No, Tri::No);
                return {1, 4};  // D4
            }
            return {1, 0};
        }
        // A zero range would divide by zero below; such a bar is D0.
        if (high - low == 0.0) return {1, 0};
        if (top == high) {
            set_shadows(Tri::No, Tri::Yes);
            return {1, 2};
        }
        if (bottom == low) {
            set_shadows(Tri::Yes, Tri::No);
            return {1, 3};
        }
        // Body midpoint as a percentage of the range measured from the low: high 110, low 100 and
        // midpoint 105 give 50, inside 45-55, so D1 with both shadows long.
        const double t = ((top + bottom) * 0.5 - low) / (high - low) * 100.0;
        if (t > 45.0 && t < 55.0) {
            set_shadows(Tri::Yes, Tri::Yes);
            return {1, 1};
        }
        if (t == 100.0) {
            set_shadows(Tri::No, Tri::Yes);
            return {1, 2};
        }
        if (t == 0.0) {
            set_shadows(Tri::Yes, Tri::No);
            return {1, 3};
        }
        return {1, 0};
    }

    // Colour is decided here only when still Open; for doji bars classify fills it afterwards.
    if (flags.white == Tri::Open) flags.white = open < close ? Tri::Yes : Tri::No;
    const bool white = classifier::is_yes(flags.white);
    const double upper = high - top;
    const double lower = bottom - low;

    auto decide = [](Tri& flag, bool v) { flag = v ? Tri::Yes : Tri::No; };
    bool long_shadow = false;
    // No shadows: shaven S0 when white, S3 when black.
    if (upper == 0.0 && lower == 0.0) {
        return {2, static_cast<std::uint8_t>(white ? 0 : 3)};
    } else if (upper == 0.0) {
        const bool l = shadow_at_least(top, bottom, body, low, 1.0);
        decide(flags.lower_long, l);
        if (!l) return {2, static_cast<std::uint8_t>(white ? 2 : 4)};
        long_shadow = true;
    } else if (lower == 0.0) {
        const bool u = shadow_at_least(top, bottom, body, high, 1.0);
        decide(flags.upper_long, u);
        if (!u) return {2, static_cast<std::uint8_t>(white ? 1 : 5)};
        long_shadow = true;
    } else {
        // With both shadows, the upper one is tested only when the lower is short, so upper_long
        // may stay Open for classify to fill.
        const bool l = shadow_at_least(top, bottom, body, low, 1.0);
        decide(flags.lower_long, l);
        if (!l) {
            const bool u = shadow_at_least(top, bottom, body, high, 1.0);
            decide(flags.upper_long, u);
            long_shadow = u;
        } else {
            long_shadow = true;
        }
    }

    // Regular bars: R0/R3 without a long range, R2/R5 when the body exceeds three average bodies,
    // else R1/R4.
    if (!long_shadow) {
        if (!flags.long_range) return {0, static_cast<std::uint8_t>(white ? 0 : 3)};
        if (body > 3.0 * ref) return {0, static_cast<std::uint8_t>(white ? 2 : 5)};
        return {0, static_cast<std::uint8_t>(white ? 1 : 4)};
    }

    // A long range with a shadow at least three bodies long gives L2 for a body below the long
    // threshold, otherwise X; the remaining long-shadow bars are L0 when white and L1 when black.
    if (flags.long_range && (shadow_at_least(top, bottom, body, low, 3.0) ||
                             shadow_at_least(top, bottom, body, high, 3.0))) {
        if (body < (0.7 * ref) + (-0.005 * ref)) return {3, 2};  // L2
        return {4, 255};                                         // X
    }
    return {3, static_cast<std::uint8_t>(white ? 0 : 1)};
}

CandleBits classify(const pattern_test::State& state, double open, double high, double low, double close,
                    double prev_close) {
    const auto& e = state.ema_state;
    WorkingFlags flags;
    // Both long flags compare against the pre-bar averages at 0.695 of them: a range of 7 against
    // an average range of 10 is long (7 >= 6.95), while 6.9 is not.
    flags.long_range = classifier::at_long_threshold(std::fabs(high - low), e.ema_line);
    flags.long_body = classifier::at_long_threshold(std::fabs(close - open), e.ema_body);

    const TypeIndex type = CandleTypes::get_type_fast(flags, state, open, high, low, close);

    const double top = std::fmax(open, close);
    const double bottom = std::fmin(open, close);
    const double body = std::fabs(open - close);
    // Fills the shadow and colour flags that get_type_fast left undecided, using the one-body
    // shadow test.
    if (flags.lower_long == Tri::Open)
        flags.lower_long = shadow_at_least(top, bottom, body, low, 1.0) ? Tri::Yes : Tri::No;
    if (flags.upper_long == Tri::Open)
        flags.upper_long = shadow_at_least(top, bottom, body, high, 1.0) ? Tri::Yes : Tri::No;
    if (flags.white == Tri::Open) flags.white = open < close ? Tri::Yes : Tri::No;

    // An equal close, or a NaN in either close, counts as up.
    const bool up_close = !(prev_close > close);
    // A shadow is short unless it was found at least one body long.
    const bool short_lower = flags.lower_long != Tri::Yes;
    const bool short_upper = flags.upper_long != Tri::Yes;

    CandleBits r;
    r.mandatory = type_bit_of(type) | (up_close ? bits::up_close : 0u) |
                  (flags.white == Tri::Yes ? bits::white : 0u) |
                  (state.pattern_test.last_trend ? bits::uptrend : 0u) |
                  (flags.long_range ? bits::long_range : 0u) | (short_lower ? bits::short_lower : 0u) |
                  (short_upper ? bits::short_upper : 0u) | (flags.long_body ? bits::long_body : 0u);
    // Property values start empty; only the bits marked computed hold answers, and fill adds the
    // rest on demand.
    r.lazy_value = 0;
    // A short shadow answers P13 / P14 (shadow at least twice the body) as false.
    r.lazy_computed = static_cast<std::uint16_t>((short_lower ? 1u << 13 : 0u) | (short_upper ? 1u << 14 : 0u));
    return r;
}

void classify_and_push(pattern_test::State& state, double open, double high, double low, double close,
                       double prev_close) {
    // Uses the state's current averages and trend, so State::advance updates those before calling
    // here.
    state.pattern_test.bars.push(classify(state, open, high, low, close, prev_close));
}

// ---------------------------------------------------------------- properties

namespace properties {

inline double top(const BarPrices& b) { return std::fmax(b.open, b.close); }
inline double bottom(const BarPrices& b) { return std::fmin(b.open, b.close); }
inline double body(const BarPrices& b) { return std::fabs(b.open - b.close); }
// Closed interval from a to b.
inline bool inside(double x, double a, double b) { return a <= x && x <= b; }

inline constexpr std::uint16_t bit(unsigned k) { return static_cast<std::uint16_t>(1u << k); }
inline constexpr std::uint16_t group_set = 0x1FFF;  // P0-P12
inline constexpr std::uint16_t p0_to_p9 = 0x3FF;

}  // namespace properties

// Computes property k of bar c against the bar before, p. P0-P9 place c's open, close, high or low
// relative to p's body midpoint, body or range. P10 is a strictly engulfing body, and P11/P12 put
// p's high or low inside c's body. P13/P14 test a shadow of at least two bodies, and P15 a larger
// body than p's. Any other k ends in internal_error.
bool evaluate_property(unsigned k, const BarPrices& c, const BarPrices& p) {
    using namespace properties;
    const double top_p = top(p), bottom_p = bottom(p);
    const double mid_p = (top_p + bottom_p) * 0.5;
    switch (k) {
        case 0: return c.open > mid_p;
        case 1: return inside(c.open, bottom_p, top_p);
        case 2: return c.close > mid_p;
        case 3: return inside(c.close, bottom_p, top_p);
        case 4: return c.high > mid_p;
        case 5: return inside(c.high, bottom_p, top_p);
        case 6: return inside(c.high, p.low, p.high);
        case 7: return c.low > mid_p;
        case 8: return inside(c.low, bottom_p, top_p);
        case 9: return inside(c.low, p.low, p.high);
        case 10: {
            const double top_c = top(c), bottom_c = bottom(c);
            // Identical bodies do not count: c's body must extend beyond p's on at least one side.
            return top_c >= top_p && bottom_c <= bottom_p && !(top_c == top_p && bottom_c == bottom_p);
        }
        case 11: return inside(p.high, bottom(c), top(c));
        case 12: return inside(p.low, bottom(c), top(c));
        case 13: return bottom(c) - c.low >= 2.0 * body(c);
        case 14: return c.high - top(c) >= 2.0 * body(c);
        case 15: return body(c) > body(p);
    }
    internal_error("candle property out of range");
}

namespace properties {

// The properties that the gap rules settle for bar c, by the first case that
// applies; their values are always those of the definitions.
inline std::uint16_t gap_set(const BarPrices& c, const BarPrices& p) {
    if (c.low > p.high || c.high < p.low) return p0_to_p9;
    if (bottom(c) > top(p)) return 0x7F | bit(9);                            // P0-P6, P9
    if (top(c) < bottom(p)) return 0xF | bit(6) | bit(7) | bit(8) | bit(9);  // P0-P3, P6-P9
    return 0xF | bit(6) | bit(9);
}

// Evaluates the properties of `need` that the record does not hold yet (and
// those its hint brings along), caching them in the record.
inline void fill(CandleBits& r, std::uint16_t need, const BarCondition& cond, const BarPrices& c,
                 const BarPrices& p) {
    // Nothing to do when every needed bit is already cached.
    if ((need & ~r.lazy_computed) == 0) return;
    std::uint16_t todo = need;
    bool p15_with_p10 = false;
    // Group hint: evaluate all of P0-P12 at once, plus P15 only when P10 comes out true; this is
    // done once per record, since afterwards P10 is cached.
    if (cond.group_hint && !(r.lazy_computed & bit(10))) {
        todo |= group_set;
        p15_with_p10 = true;
    } else if (cond.gap_hint && !(r.lazy_computed & bit(1))) {
        todo |= gap_set(c, p);
    }
    for (unsigned k = 0; k < 16; ++k) {
        // Cached bits are never recomputed, so a value stays as first evaluated.
        if (!(todo & bit(k)) || (r.lazy_computed & bit(k))) continue;
        if (evaluate_property(k, c, p)) r.lazy_value |= bit(k);
        r.lazy_computed |= bit(k);
    }
    // When P10 is false, P15 stays uncached unless a row asked for it in need.
    if (p15_with_p10 && (r.lazy_value & bit(10)) && !(r.lazy_computed & bit(15))) {
        if (evaluate_property(15, c, p)) r.lazy_value |= bit(15);
        r.lazy_computed |= bit(15);
    }
}

}  // namespace properties

// ---------------------------------------------------------------- compilation

namespace compile {

// A token and the index just past it; text is empty once the string is exhausted.
struct Token {
    std::string_view text;
    std::size_t next;
};

constexpr bool is_sep(char ch) { return ch == ' ' || ch == ',' || ch == ';'; }

// Skips separators (space, comma, semicolon), then takes the run up to the next one; e.g. "R1, LB"
// from 0 gives "R1" with next 2.
constexpr Token next_token(std::string_view s, std::size_t i) {
    while (i < s.size() && is_sep(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !is_sep(s[j])) ++j;
    return {s.substr(i, j - i), j};
}

constexpr std::uint32_t all_types = bits::type_mask;

// Maps a type word to its type bits, or 0: "R3" gives bit 3, "D2" bit 8, "S5" bit 16 and "L2" bit
// 19, matching first_bit; an out-of-range digit such as "L3" also gives 0.
constexpr std::uint32_t type_token(std::string_view t) {
    if (t == "R*") return bits::regular;
    if (t == "S*") return bits::shaven;
    if (t == "L*") return bits::long_shadow;
    if (t == "X") return bits::wide_shadow;
    if (t.size() != 2 || t[1] < '0' || t[1] > '9') return 0;
    const unsigned i = static_cast<unsigned>(t[1] - '0');
    switch (t[0]) {
        case 'R': return i <= 5 ? 1u << i : 0;
        case 'D': return i <= 4 ? 1u << (6 + i) : 0;
        case 'S': return i <= 5 ? 1u << (11 + i) : 0;
        case 'L': return i <= 2 ? 1u << (17 + i) : 0;
    }
    return 0;
}

struct FlagWord {
    std::string_view word;
    std::uint32_t bit;
    bool value;
};
// Each word sets one flag bit in the mask; its value bit is on when the word's value differs from
// a preceding 'not', so 'not down' requires up_close set.
inline constexpr FlagWord flag_words[] = {
    {"up", bits::up_close, true},       {"down", bits::up_close, false},
    {"white", bits::white, true},       {"black", bits::white, false},
    {"uptrend", bits::uptrend, true},   {"downtrend", bits::uptrend, false},
    {"LR", bits::long_range, true},     {"LB", bits::long_body, true},
    {"SL", bits::short_lower, true},    {"SU", bits::short_upper, true},
};

// Accepts P followed by one or two digits up to 15: "P7" gives 7 and "P15" gives 15, while "P16"
// and "P" give -1.
constexpr int property_token(std::string_view t) {
    if (t.size() < 2 || t.size() > 3 || t[0] != 'P') return -1;
    int k = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return -1;
        k = k * 10 + (t[i] - '0');
    }
    return k <= 15 ? k : -1;
}

// A malformed condition stops constant evaluation, so a typo in the
// catalogue is a compile error.
constexpr void bad(const char* what) {
    if (what != nullptr) throw std::logic_error(what);
}

// Parses one bar's condition text into mandatory mask/value bits and property mask/values;
// not_tested is set when the text carries '(not tested)'.
constexpr BarCondition parse_condition(std::string_view s, bool& not_tested) {
    constexpr std::string_view negation = "\xC2\xAC";  // ¬
    constexpr std::string_view dash = "\xE2\x80\x94";  // —
    BarCondition c;
    std::uint32_t types = 0;
    bool not_next = false;
    bool any_but = false;
    std::size_t i = 0;
    for (;;) {
        const Token tok = next_token(s, i);
        i = tok.next;
        std::string_view t = tok.text;
        if (t.empty()) break;
        if (t == dash) continue;
        if (t == "not") { not_next = true; continue; }
        if (t == "(not") {
            if (next_token(s, i).text != "tested)") bad("expected 'tested)'");
            i = next_token(s, i).next;
            not_tested = true;
            continue;
        }
        if (t == "any") {
            if (next_token(s, i).text != "but") bad("expected 'any but'");
            i = next_token(s, i).next;
            any_but = true;
            continue;
        }
        if (t == "[G]") { c.group_hint = 1; continue; }
        if (t == "[g]") { c.gap_hint = 1; continue; }
        // Type words accumulate: 'R1 R2' admits both, and 'any but R1' admits every type except
        // R1.
        if (const std::uint32_t ty = type_token(t); ty != 0) {
            if (not_next) bad("'not' before a candle type");
            types |= any_but ? (all_types & ~ty) : ty;
            any_but = false;
            continue;
        }
        bool negated = false;
        // A leading negation sign asks for the property to be false: its mask bit is set and its
        // value bit left clear.
        if (t.starts_with(negation)) {
            negated = true;
            t.remove_prefix(negation.size());
        }
        if (const int k = property_token(t); k >= 0) {
            const auto b = static_cast<std::uint16_t>(1u << k);
            if (c.property_mask & b) bad("property given twice");
            c.property_mask |= b;
            if (!negated) c.property_values |= b;
            continue;
        }
        if (negated) bad("negation before something that is not a property");
        bool known = false;
        for (const auto& f : flag_words) {
            if (f.word != t) continue;
            if (c.mask & f.bit) bad("flag given twice");
            c.mask |= f.bit;
            if (f.value != not_next) c.value |= f.bit;
            not_next = false;
            known = true;
            break;
        }
        if (!known) bad("unknown word in a bar condition");
    }
    // 'not' or 'any but' must be followed by what they modify before the text ends.
    if (not_next || any_but) bad("dangling 'not' or 'any but'");
    // With type words present, every type bit enters the mask and only the admitted ones enter the
    // value; mandatory_ok then asks for overlap, not equality.
    if (types != 0) {
        c.mask |= all_types;
        c.value |= types;
    }
    return c;
}

// Builds, during constant evaluation, an array indexed by pattern; each pattern must appear
// exactly once, with the bar before plus at least one bar.
constexpr std::array<CompiledDefinition, candle_patterns::pattern_count> compile_catalogue() {
    std::array<CompiledDefinition, candle_patterns::pattern_count> out{};
    for (const auto& d : candle_patterns::definitions::catalogue) {
        const auto idx = static_cast<std::size_t>(d.pattern);
        if (idx >= out.size()) bad("pattern out of range");
        CompiledDefinition& cd = out[idx];
        if (cd.bars != 0) bad("pattern defined twice");
        std::size_t n = 0;
        while (n < d.bars.size() && !d.bars[n].empty()) ++n;
        if (n < 2) bad("a definition needs the bar before and at least one bar");
        cd.pattern = d.pattern;
        cd.bars = static_cast<std::uint8_t>(n - 1);
        bool not_tested = false;
        for (std::size_t k = 0; k < n; ++k) {
            bool nt = false;
            cd.conditions[k] = parse_condition(d.bars[k], nt);
            if (nt && k != 0) bad("'(not tested)' belongs to the bar before");
            not_tested = not_tested || nt;
            if (k == 0 && cd.conditions[0].property_mask != 0) bad("the bar before takes no properties");
        }
        // When the bar before is marked '(not tested)', row_matches skips its mandatory check.
        cd.check_first = !not_tested;
    }
    for (const auto& cd : out)
        if (cd.bars == 0) bad("pattern without a definition");
    return out;
}

inline constexpr auto compiled = compile_catalogue();

using P = CandlePattern;
inline constexpr P priority_1[] = {
    P::NorthernDoji, P::BearishBelthold, P::OneCandleShootingStar, P::HangingMan, P::Hammer,
    P::SouthernDoji, P::BullishBeltHold, P::TakuriLine, P::GappingDownDoji, P::GappingUpDoji,
    P::BearishStrongLine, P::BullishStrongLine,
};
inline constexpr P priority_2[] = {
    P::BearishEngulfing, P::BearishHarami, P::BearishHaramiCross, P::DescendingHawk, P::MatchingHigh,
    P::TweezersTop, P::BearishDojiStar, P::BearishMeetingLines, P::TurnDown, P::TwoCandleShootingStar,
    P::BearishTasukiLine, P::DarkCloudCover, P::HomingPigeon, P::BullishEngulfing, P::BullishHarami,
    P::BullishHaramiCross, P::MatchingLow, P::TweezersBottom, P::TurnUp, P::InvertedHammer,
    P::BullishMeetingLines, P::BullishTasukiLine, P::Piercing, P::BullishDojiStar, P::FallingWindow,
    P::TwoBlackGappingCandles, P::InNeck, P::Thrusting, P::BearishSeparatingLines, P::OnNeck,
    P::RisingWindow, P::BullishSeparatingLines, P::KickingDown, P::KickingUp,
};
inline constexpr P priority_3[] = {
    P::AdvanceBlock, P::ThreeInsideDown, P::ThreeOutsideDown, P::UpsideGapTwoCrows, P::BearishTriStar,
    P::BearishAbandonedBaby, P::Collapsingdojistar, P::Deliberation, P::EveningDojiStar, P::EveningStar,
    P::TwoCrows, P::IdenticalThreeCrows, P::ThreeBlackCrows, P::UniqueThreeRiverBottom, P::ThreeInsideUp,
    P::ThreeOutsideUp, P::BullishTriStar, P::BullAbandonedBaby, P::MorningDojiStar, P::MorningStar,
    P::ThreeWhiteSoldiers, P::ThreeStarsInTheSouth, P::BearSideBySideWhiteLines,
    P::DownsideGapThreemethods, P::DownsideTasukiGap, P::UpsideGapThreeMethods,
    P::BullSidebySideWhiteLines, P::UpsideTasukiGap,
};
inline constexpr P priority_4[] = {
    P::ConcealingBabySwallow, P::BearishThreeLineStrike, P::BullishThreeLineStrike,
};

// Types of each family, and the types of each colour (doji and L2 take either).
inline constexpr std::uint32_t family_types[4] = {bits::regular, bits::doji, bits::shaven, bits::long_shadow};
// By colour, R0-R2, S0-S2 and L0 are white and R3-R5, S3-S5 and L1 are black; D0-D4 and L2 belong
// to both.
inline constexpr std::uint32_t white_types = 0x7u | (0x7u << 11) | (1u << 17);
inline constexpr std::uint32_t black_types = (0x7u << 3) | (0x7u << 14) | (1u << 18);
inline constexpr std::uint32_t either_colour = bits::doji | (1u << 19);

// Whether a definition belongs to the candidate list (family f of the newest
// bar, trend t of the bar before, key k = 2 * up-close + white).
inline bool candidate(const CompiledDefinition& d, unsigned f, unsigned t, unsigned k) {
    // conditions[d.bars] is the newest bar; a definition with no type words admits every type.
    const BarCondition& last = d.conditions[d.bars];
    const bool white = k & 1u, up = k & 2u;
    const std::uint32_t admitted = (last.mask & bits::type_mask) ? (last.value & bits::type_mask) : all_types;
    const std::uint32_t colour = either_colour | (white ? white_types : black_types);
    // The newest bar must admit a type in family f and k's colour; e.g. with f = 0 and k = 1
    // (white), a definition admitting only R3 is dropped, since R3 is black.
    if ((admitted & family_types[f] & colour) == 0) return false;
    // Explicit close-direction and colour words of the newest bar must agree with k, and an
    // explicit trend word of the bar before must agree with t; unconstrained ones admit both.
    if ((last.mask & bits::up_close) && (((last.value & bits::up_close) != 0) != up)) return false;
    if ((last.mask & bits::white) && (((last.value & bits::white) != 0) != white)) return false;
    const BarCondition& before = d.conditions[0];
    if ((before.mask & bits::uptrend) && (((before.value & bits::uptrend) != 0) != (t != 0))) return false;
    return true;
}

inline Row make_row(const CompiledDefinition& d) {
    Row r;
    r.conditions = d.conditions;
    std::uint16_t need = 0;
    // property_need is the union of the property masks of every bar after the bar before.
    for (std::size_t k = 1; k <= d.bars; ++k) need |= d.conditions[k].property_mask;
    r.trailer.property_need = static_cast<std::uint16_t>(need & 0x7FFF);
    r.trailer.pattern = static_cast<std::uint8_t>(d.pattern);
    r.trailer.forecast = static_cast<std::uint8_t>(candle_patterns::get_info(d.pattern).forecast);
    r.trailer.check_first = d.check_first ? 1 : 0;
    return r;
}

struct Built {
    Register reg;
    std::array<DispatchTable, types::forecast_count + 1> tables{};
};

// For each length 1 to 4, lays out the candidate rows as 32 consecutive lists, one per (family,
// trend, key), each in priority order, and records where each list starts and ends.
inline Built build() {
    Built b;
    for (std::size_t n = 1; n <= 4; ++n) {
        const auto order = priority_order(n);
        std::vector<Row> rows;
        for (unsigned f = 0; f < 4; ++f)
            for (unsigned t = 0; t < 2; ++t)
                for (unsigned k = 0; k < 4; ++k) {
                    const std::uint64_t start = rows.size();
                    for (const P p : order) {
                        const auto& d = compiled[static_cast<std::size_t>(p)];
                        ensure(d.bars == n, "priority list holds a pattern of another length");
                        if (candidate(d, f, t, k)) rows.push_back(make_row(d));
                    }
                    const std::uint64_t end = rows.size();
                    const std::size_t at = dispatch_index(n, f, t, k);
                    // The last table, at index forecast_count, is the unfiltered one.
                    b.tables[types::forecast_count][at] = {start, end};
                    // Forecast groups are contiguous within a list, so each
                    // filtered list is a sub-range of the unfiltered one.
                    for (std::size_t fc = 0; fc < types::forecast_count; ++fc) {
                        // Finds the single run of rows with forecast fc: rows 10-15 with forecasts
                        // 0, 0, 1, 1, 1, 2 give fc 1 the range {12, 15}.
                        std::uint64_t s = end, e = end;
                        for (std::uint64_t i = start; i < end; ++i) {
                            if (rows[i].trailer.forecast != fc) continue;
                            if (s == end) s = i;
                            ensure(e == end || e == i, "forecast group split within a candidate list");
                            e = i + 1;
                        }
                        // No row of this forecast gives an empty range at start.
                        if (s == end) s = e = start;
                        b.tables[fc][at] = {s, e};
                    }
                }
        auto dst = b.reg.rows_mut(n);
        ensure(rows.size() == dst.size(), "candidate rows differ from the register's row count");
        // Rows keep the order they were built in, so the stored ranges index reg.rows(n) directly.
        for (std::size_t i = 0; i < rows.size(); ++i) dst[i] = rows[i];
    }
    return b;
}

inline const Built& built() {
    // Built on the first call only; a function-local static is initialised once, even with
    // concurrent callers.
    static const Built b = build();
    return b;
}

}  // namespace compile

const std::array<CompiledDefinition, candle_patterns::pattern_count>& compiled_definitions() {
    return compile::compiled;
}

// Lengths outside 1-4 get an empty list.
std::span<const CandlePattern> priority_order(std::size_t bars) {
    switch (bars) {
        case 1: return compile::priority_1;
        case 2: return compile::priority_2;
        case 3: return compile::priority_3;
        case 4: return compile::priority_4;
    }
    return {};
}

const Register& pattern_register() { return compile::built().reg; }

const DispatchTable& dispatch_table(std::optional<ForecastType> filter) {
    const auto& t = compile::built().tables;
    if (!filter) return t[types::forecast_count];
    const auto i = static_cast<std::size_t>(*filter);
    ensure(i < types::forecast_count, "forecast filter out of range");
    return t[i];
}

// ---------------------------------------------------------------- matcher

namespace matcher {

// Type bits need any overlap between admitted types and the record's type; every other masked flag
// must equal its value. E.g. mask up_close with value 0 rejects a record with up_close set,
// because m ^ value leaves that bit on.
inline bool mandatory_ok(const BarCondition& c, std::uint32_t m) {
    const std::uint32_t t = c.mask & bits::type_mask;
    if (t != 0 && (c.value & t & m) == 0) return false;
    const std::uint32_t f = c.mask & ~bits::type_mask;
    return (f & (m ^ c.value)) == 0;
}

inline BarPrices prices(common::Slice o, common::Slice h, common::Slice l, common::Slice c, std::size_t j) {
    return {o[j], h[j], l[j], c[j]};
}

inline bool row_matches(const Row& row, std::size_t n, CandleBits* c, common::Slice open, common::Slice high,
                        common::Slice low, common::Slice close, std::size_t h, const pattern_test::State& state) {
    // Cheap mandatory bits come first, newest bar to oldest; the bar before is checked only when
    // the row asks for it.
    for (std::size_t k = n; k >= 1; --k)
        if (!mandatory_ok(row.conditions[k], c[k].mandatory)) return false;
    if (row.trailer.check_first && !mandatory_ok(row.conditions[0], c[0].mandatory)) return false;

    if (row.trailer.property_need != 0) {
        for (std::size_t k = n; k >= 1; --k) {
            const BarCondition& cond = row.conditions[k];
            if (cond.property_mask == 0) continue;
            // Record c[k] belongs to series position h - n + k; for k = 1, j - 1 is the bar
            // before, which h >= n keeps in range.
            const std::size_t j = h - n + k;
            properties::fill(c[k], cond.property_mask, cond, prices(open, high, low, close, j),
                             prices(open, high, low, close, j - 1));
            // Every masked property must equal its wanted value once fill has cached it.
            if (((c[k].lazy_value ^ cond.property_values) & cond.property_mask) != 0) return false;
        }
    }
    // The pattern's own test gets the series, the state and all n + 1 records from the bar before
    // onward.
    return candle_patterns::calc(static_cast<CandlePattern>(row.trailer.pattern), open, high, low, close, h,
                                 state, c, n + 1);
}

}  // namespace matcher

std::optional<PatternList> get_validated_patterns_with_group_trend_dispatch(
    const Register& reg, CandleBits* records, std::size_t count, common::Slice open, common::Slice high,
    common::Slice low, common::Slice close, std::size_t h, const pattern_test::State& state,
    const DispatchTable& table) {
    if (count == 0) return std::nullopt;
    ensure(count <= 5, "candle window holds more than five records");
    // Records are oldest first, so the last one is the bar just classified.
    const std::uint32_t newest = records[count - 1].mandatory;
    const int family = family_of(newest);
    if (family < 0) return std::nullopt;
    // Same encoding as build, 2 * up-close + white: an up, black bar gives key 2.
    const unsigned key = ((newest & bits::up_close) ? 2u : 0u) + ((newest & bits::white) ? 1u : 0u);

    std::optional<PatternList> found;
    // Lengths grow while the window holds n bars plus the bar before: a count of 3 tries only
    // lengths 1 and 2.
    for (std::size_t n = 1; n <= 4 && count >= n + 1; ++n) {
        // The bars before h that the rows read must exist in every series.
        ensure(h >= n && h < open.size() && h < high.size() && h < low.size() && h < close.size(),
               "pattern match: bar position outside the series");
        // c[0] is the bar before and c[n] the newest: with count 5 and n 2, c starts at
        // records[2].
        CandleBits* c = records + (count - n - 1);
        // The trend of the bar before picks the list, matching the trend test in candidate.
        const unsigned trend = (c[0].mandatory & bits::uptrend) ? 1u : 0u;
        const RowRange range = table[dispatch_index(n, static_cast<std::size_t>(family), trend, key)];
        const auto rows = reg.rows(n);
        ensure(range.start <= range.end && range.end <= rows.size(), "candidate list outside its rows");
        for (std::uint64_t i = range.start; i < range.end; ++i) {
            const Row& row = rows[i];
            if (!matcher::row_matches(row, n, c, open, high, low, close, h, state)) continue;
            // Created only on the first match, so a scan with no match returns nullopt; matches
            // come by length, then by priority within each list.
            if (!found) found.emplace();
            found->push_back(static_cast<CandlePattern>(row.trailer.pattern));
        }
    }
    return found;
}

}  // namespace kelvox::candle_indicators::registry
