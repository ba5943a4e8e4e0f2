/*
 * Keeps the running averages and trend flag that the candlestick classifier reads, and builds them
 * from the start of a price series. EmaState folds each bar into four exponential averages,
 * PatternTest turns two of them into an up/down flag, and State::advance does both before
 * classifying the bar into the five-bar window.
 */
#include "candle_indicators/pattern_test.hpp"

#include <algorithm>
#include <cmath>

#include "core/internal_error.hpp"
#include "math/period.hpp"

namespace kelvox::candle_indicators::pattern_test {

std::uint64_t warmup_length(std::uint64_t cp, std::uint64_t tp, std::uint64_t tsp) {
    // Saturating add keeps a huge trend plus signal period from wrapping; e.g. 10, 20, 5 gives
    // max(10, 25) = 25.
    return std::max(cp, math::sat_add(tp, tsp));
}

EmaState EmaState::create(std::uint64_t cp, std::uint64_t tp, std::uint64_t tsp) {
    EmaState e;
    // Smoothing factor 2 / (period + 1): a period of 9 gives 0.2, and its complement in
    // multipliers[1] is 0.8.
    const double ac = 2.0 / (static_cast<double>(cp) + 1.0);
    const double at = 2.0 / (static_cast<double>(tp) + 1.0);
    const double as = 2.0 / (static_cast<double>(math::sat_add(tp, tsp)) + 1.0);
    e.multipliers[0] = {ac, ac, at, as};
    for (std::size_t i = 0; i < 4; ++i) e.multipliers[1][i] = 1.0 - e.multipliers[0][i];
    return e;
}

void EmaState::update(double open, double high, double low, double close) {
    const auto& a = multipliers[0];
    const auto& b = multipliers[1];
    ema[2] = std::fma(b[2], ema[2], a[2] * close);
    ema[3] = std::fma(b[3], ema[3], a[3] * close);
    // Saved before lanes 0 and 1 take this bar, so the classifier compares a bar against averages
    // that exclude it.
    ema_line = ema[0];
    ema_body = ema[1];
    // The range keeps its sign: a high below the low pulls the average down.
    ema[0] = std::fma(b[0], ema[0], a[0] * (high - low));
    ema[1] = std::fma(b[1], ema[1], a[1] * std::fabs(open - close));
}

void PatternTest::update_trend(const EmaState& e) {
    if (e.ema[2] > e.ema[3])
        last_trend = true;
    else if (e.ema[2] < e.ema[3])
        last_trend = false;
}

void State::advance(double open, double high, double low, double close, double prev_close) {
    ema_state.update(open, high, low, close);
    pattern_test.update_trend(ema_state);
    registry::classify_and_push(*this, open, high, low, close, prev_close);
}

State State::init(common::Slice open, common::Slice high, common::Slice low, common::Slice close,
                  std::uint64_t cp, std::uint64_t tp, std::uint64_t tsp) {
    const std::uint64_t w = warmup_length(cp, tp, tsp);
    // W bars feed only the averages, then five classified bars fill the window.
    const std::uint64_t need = math::sat_add(w, 5);
    ensure(open.size() >= need && high.size() >= need && low.size() >= need && close.size() >= need,
           "pattern test warm-up: series shorter than the warm-up");
    ensure(w >= 1, "pattern test warm-up: zero period");
    State s;
    s.ema_state = EmaState::create(cp, tp, tsp);
    // Bar 0 seeds every lane directly instead of being folded in.
    s.ema_state.ema = {high[0] - low[0], std::fabs(open[0] - close[0]), close[0], close[0]};
    // Stops once the window holds five records; with W = 25, bars 1 to 24 only update the averages
    // and bars 25 to 29 are classified, each with its previous close.
    for (std::size_t i = 1; !s.pattern_test.bars.full(); ++i) {
        if (i < w) {
            s.ema_state.update(open[i], high[i], low[i], close[i]);
        } else {
            s.advance(open[i], high[i], low[i], close[i], close[i - 1]);
        }
    }
    return s;
}

}  // namespace kelvox::candle_indicators::pattern_test
