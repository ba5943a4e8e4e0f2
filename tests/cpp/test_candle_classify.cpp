// Per-bar classification of the candlestick recogniser and its warm-up state.
#include <cmath>
#include <vector>

#include "candle_indicators/pattern_test.hpp"
#include "candle_indicators/registry.hpp"
#include "check.hpp"

using namespace kelvox::candle_indicators;
using registry::CandleBits;
using registry::CandleType;
namespace bits = registry::bits;

namespace candle_classify_test {

pattern_test::State averages(double ema_line, double ema_body) {
    pattern_test::State s;
    s.ema_state.ema_line = ema_line;
    s.ema_state.ema_body = ema_body;
    return s;
}

std::uint32_t type_of(const CandleBits& b) { return b.mandatory & bits::type_mask; }

struct Case {
    const char* what;
    double ema_line, ema_body;
    double o, h, l, c;
    CandleType expected;
};

}  // namespace candle_classify_test

TEST(candle_classification_types) {
    using namespace candle_classify_test;
    using T = CandleType;
    const Case cases[] = {
        {"flat bar, range not long", 1.0, 1.0, 5, 5, 5, 5, T::D4},
        {"long doji at the high", 100, 100, 100, 100, 0, 100, T::D2},
        {"long doji at the low", 100, 100, 0, 100, 0, 0, T::D3},
        {"long doji centred", 100, 100, 50, 100, 0, 50, T::D1},
        {"long doji at 45 percent", 100, 100, 45, 100, 0, 45, T::D0},
        {"long doji at 55 percent", 100, 100, 55, 100, 0, 55, T::D0},
        {"doji with shadows, range not long", 1000, 100, 50, 100, 0, 50, T::D0},
        {"white, very long body, long range", 1, 1, 10, 15.5, 9.5, 15, T::R2},
        {"black, very long body, long range", 1, 1, 15, 15.5, 9.5, 10, T::R5},
        {"white, range not long", 100, 1, 10, 15.5, 9.5, 15, T::R0},
        {"black, range not long", 100, 1, 15, 15.5, 9.5, 10, T::R3},
        {"white, body not very long", 1, 2, 10, 15.5, 9.5, 15, T::R1},
        {"white, no shadows", 100, 1, 10, 15, 10, 15, T::S0},
        {"black, no shadows", 100, 1, 15, 15, 10, 10, T::S3},
        {"white, no upper shadow, short lower", 100, 1, 10, 15, 9, 15, T::S2},
        {"white, no upper shadow, lower as long as body", 100, 1, 10, 15, 5, 15, T::L0},
        {"black, no lower shadow, short upper", 100, 1, 15, 16, 10, 10, T::S5},
        {"black, no upper shadow, short lower", 100, 1, 15, 15, 9, 10, T::S4},
        {"white, no lower shadow, short upper", 100, 1, 10, 16, 10, 15, T::S1},
        {"black, long upper shadow", 100, 1, 15, 21, 9, 10, T::L1},
        {"long range, small body, lower shadow 4x", 1, 10, 10, 11.5, 6, 11, T::L2},
        {"same shape, body at the long-body threshold", 1, 1, 10, 11.5, 6, 11, T::X},
    };
    for (const auto& k : cases) {
        const auto s = averages(k.ema_line, k.ema_body);
        const CandleBits b = registry::classify(s, k.o, k.h, k.l, k.c, k.c);
        if (type_of(b) != registry::type_bit(k.expected)) {
            CHECK_EQ(std::string(k.what), std::string("classified as another type"));
            CHECK_EQ(type_of(b), registry::type_bit(k.expected));
        }
    }
}

TEST(candle_classification_flags) {
    using namespace candle_classify_test;
    // A flat bar: D4 with both shadows short, so P13 and P14 are known false.
    {
        const auto b = registry::classify(averages(1, 1), 5, 5, 5, 5, 5);
        CHECK(b.mandatory & bits::short_lower);
        CHECK(b.mandatory & bits::short_upper);
        CHECK_EQ(b.lazy_computed, (1u << 13) | (1u << 14));
        CHECK_EQ(b.lazy_value, 0u);
        CHECK(!(b.mandatory & bits::long_range));
    }
    // Long doji centred: both shadows long, nothing pre-answered.
    {
        const auto b = registry::classify(averages(100, 100), 50, 100, 0, 50, 50);
        CHECK(!(b.mandatory & bits::short_lower));
        CHECK(!(b.mandatory & bits::short_upper));
        CHECK_EQ(b.lazy_computed, 0u);
        CHECK(b.mandatory & bits::long_range);
    }
    // Dragonfly: upper shadow short, lower long.
    {
        const auto b = registry::classify(averages(100, 100), 100, 100, 0, 100, 100);
        CHECK(!(b.mandatory & bits::short_lower));
        CHECK(b.mandatory & bits::short_upper);
        CHECK_EQ(b.lazy_computed, 1u << 14);
    }
    // Up-close: equal closes and a NaN close set it; a higher previous close clears it.
    const auto s = averages(100, 1);
    CHECK(registry::classify(s, 10, 15.5, 9.5, 15, 15).mandatory & bits::up_close);
    CHECK(registry::classify(s, 10, 15.5, 9.5, std::nan(""), 15).mandatory & bits::up_close);
    CHECK(registry::classify(s, 10, 15.5, 9.5, 15, std::nan("")).mandatory & bits::up_close);
    CHECK(!(registry::classify(s, 10, 15.5, 9.5, 15, 16).mandatory & bits::up_close));
    // White only for open < close; long body at (0.7 * avg) + (-0.005 * avg).
    CHECK(registry::classify(s, 10, 15.5, 9.5, 15, 15).mandatory & bits::white);
    CHECK(!(registry::classify(s, 15, 15.5, 9.5, 15, 15).mandatory & bits::white));
    CHECK(registry::classify(averages(100, 1), 10, 11, 9, 10.695, 10).mandatory & bits::long_body);
    CHECK(!(registry::classify(averages(100, 1), 10, 11, 9, 10.69, 10).mandatory & bits::long_body));
    // The trend bit is the state's flag as it stands.
    auto up = averages(100, 1);
    up.pattern_test.last_trend = true;
    CHECK(registry::classify(up, 10, 15.5, 9.5, 15, 15).mandatory & bits::uptrend);
}

TEST(candle_trend_flag_and_averages) {
    pattern_test::State s;
    s.ema_state = pattern_test::EmaState::create(14, 20, 9);
    CHECK_BITS(s.ema_state.multipliers[0][0], 2.0 / 15.0);
    CHECK_BITS(s.ema_state.multipliers[0][2], 2.0 / 21.0);
    CHECK_BITS(s.ema_state.multipliers[0][3], 2.0 / 30.0);
    CHECK_BITS(s.ema_state.multipliers[1][3], 1.0 - 2.0 / 30.0);
    s.ema_state.ema = {4.0, 2.0, 10.0, 10.0};
    // Equal trend and signal averages keep the flag as it was.
    s.pattern_test.last_trend = true;
    s.pattern_test.update_trend(s.ema_state);
    CHECK(s.pattern_test.last_trend);
    // A flat bar shrinks the range and body averages by 1 - a.
    s.ema_state.update(10, 10, 10, 10);
    CHECK_BITS(s.ema_state.ema_line, 4.0);
    CHECK_BITS(s.ema_state.ema_body, 2.0);
    CHECK_BITS(s.ema_state.ema[0], std::fma(1.0 - 2.0 / 15.0, 4.0, 2.0 / 15.0 * 0.0));
    CHECK_BITS(s.ema_state.ema[1], std::fma(1.0 - 2.0 / 15.0, 2.0, 0.0));
    s.ema_state.update(10, 12, 9, 13);
    CHECK(s.ema_state.ema[2] > s.ema_state.ema[3]);  // trend reacts faster
    s.pattern_test.last_trend = false;
    s.pattern_test.update_trend(s.ema_state);
    CHECK(s.pattern_test.last_trend);
}

TEST(candle_warmup_reads_exactly_w_plus_5_bars) {
    // [14, 20, 9]: W = 29, bars 29..33 classified, bar 34 never read.
    std::vector<double> o(34), h(34), l(34), c(34);
    for (std::size_t i = 0; i < 34; ++i) {
        o[i] = 100 + std::sin(0.3 * double(i));
        c[i] = 100 + std::cos(0.2 * double(i));
        h[i] = std::max(o[i], c[i]) + 0.5;
        l[i] = std::min(o[i], c[i]) - 0.5;
    }
    const auto s = pattern_test::State::init(o, h, l, c, 14, 20, 9);
    CHECK_EQ(s.pattern_test.bars.count, 5u);
    CHECK_EQ(s.pattern_test.bars.index, 0u);
    // ema_line / ema_body are the averages after bar 32 (before bar 33).
    pattern_test::EmaState e = pattern_test::EmaState::create(14, 20, 9);
    e.ema = {h[0] - l[0], std::fabs(o[0] - c[0]), c[0], c[0]};
    for (std::size_t i = 1; i <= 32; ++i) e.update(o[i], h[i], l[i], c[i]);
    CHECK_BITS(s.ema_state.ema_line, e.ema[0]);
    CHECK_BITS(s.ema_state.ema_body, e.ema[1]);
    // The last record is bar 33 classified against the averages before it.
    pattern_test::State before;
    before.ema_state = e;
    before.ema_state.update(o[33], h[33], l[33], c[33]);
    before.pattern_test.last_trend = s.pattern_test.last_trend;
    CHECK(registry::classify(before, o[33], h[33], l[33], c[33], c[32]) == s.pattern_test.bars.view[4]);
    // One bar short is outside the contract.
    CHECK_THROWS_AS(pattern_test::State::init(std::span(o).first(33), h, l, c, 14, 20, 9), kelvox::InternalError);
    // Candle period longer than trend + signal: W = candle period.
    CHECK_EQ(pattern_test::warmup_length(30, 20, 9), 30u);
    CHECK_EQ(pattern_test::warmup_length(14, 20, 9), 29u);
}

TEST(candle_trend_flag_stays_false_through_warmup) {
    // A rising series: the trend flag turns true only on classified bars.
    const std::size_t n = 8;  // [1, 1, 1]: W = 2, bars 2..6 classified
    std::vector<double> o(n), h(n), l(n), c(n);
    for (std::size_t i = 0; i < n; ++i) {
        o[i] = double(i);
        c[i] = double(i) + 0.5;
        h[i] = c[i] + 0.1;
        l[i] = o[i] - 0.1;
    }
    const auto s = pattern_test::State::init(o, h, l, c, 1, 1, 1);
    CHECK(s.pattern_test.last_trend);
    CHECK(s.pattern_test.bars.view[0].mandatory & bits::uptrend);
    CHECK_EQ(s.pattern_test.bars.count, 5u);
}
