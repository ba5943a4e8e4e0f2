/*
 * Implements candlestick pattern recognition. indicator checks the three periods, builds the
 * pattern state, runs cycle over the bars after the warm-up, and keeps the last five bars of each
 * series in an IndicatorState. batch_indicator continues that state: it appends the new bars after
 * the five kept ones, runs cycle from position five and trims each series back to five, so the
 * step always finds the earlier bars and the previous close it reads. validate guards the lengths
 * this relies on, and the JSON functions persist the state.
 */
#include "indicators/candlestick/candlestick.hpp"

#include <algorithm>

#include "core/internal_error.hpp"
#include "json/state_check.hpp"

namespace kelvox::indicators::candlestick {

namespace pt = candle_indicators::pattern_test;
namespace reg = candle_indicators::registry;

namespace detail {

inline std::vector<double> last_five(Slice s) {
    // Both callers pass at least five bars. indicator's series past m hold at least w - m + 6
    // bars, and a continuation holds the five stored bars plus at least one new one.
    ensure(s.size() >= history_length, "candlestick state: fewer than five bars of history");
    return std::vector<double>(s.end() - history_length, s.end());
}

}  // namespace detail

IndicatorState IndicatorState::create(pt::State state, Slice open, Slice high, Slice low, Slice close) {
    IndicatorState s;
    s.state = state;
    s.open = detail::last_five(open);
    s.high = detail::last_five(high);
    s.low = detail::last_five(low);
    s.close = detail::last_five(close);
    return s;
}

void cycle(Slice open, Slice high, Slice low, Slice close, std::size_t start, pt::State& state,
           std::span<Entry> results, std::optional<ForecastType> forecast) {
    const std::size_t n = open.size();
    ensure(high.size() == n && low.size() == n && close.size() == n, "candlestick step: series of unequal length");
    // start == n is allowed and means an empty run. Otherwise start must be at least 5, so that
    // close[h - 1] and the four bars before h exist.
    ensure(start <= n && (start >= history_length || start == n), "candlestick step: start outside the series");
    ensure(results.size() == n - start, "candlestick step: result slots differ from the bars");
    const reg::Register& register_ = reg::pattern_register();
    // The dispatch table depends only on the forecast filter, so it is fetched once per call
    // rather than once per bar.
    const reg::DispatchTable& table = reg::dispatch_table(forecast);
    auto& window = state.pattern_test.bars;
    for (std::size_t h = start; h < n; ++h) {
        // The state takes in bar h before its patterns are looked up, so the window seen by the
        // lookup ends at h.
        state.advance(open[h], high[h], low[h], close[h], close[h - 1]);
        ensure(window.count <= window.capacity, "candle window count out of range");
        results[h - start] = reg::get_validated_patterns_with_group_trend_dispatch(
            register_, window.view.data(), static_cast<std::size_t>(window.count), open, high, low, close, h,
            state, table);
    }
}

Result<Output> indicator(Slice open, Slice high, Slice low, Slice close, const Options& options,
                         std::optional<ForecastType> forecast) {
    // !(x >= 1.0) also rejects NaN, because every comparison with NaN is false.
    for (const double x : options)
        if (!(x >= 1.0)) return IndicatorError::InvalidOptions;
    const std::uint64_t cp = math::to_period(options[0]);
    const std::uint64_t tp = math::to_period(options[1]);
    const std::uint64_t tsp = math::to_period(options[2]);
    const std::uint64_t w = pt::warmup_length(cp, tp, tsp);
    // The first entry comes after w + 5 bars. Both bounds saturate, so a huge period yields a huge
    // bound instead of wrapping to a small one.
    const std::uint64_t first = math::sat_add(w, 5);
    const std::uint64_t min_len = math::sat_add(w, 6);  // saturated: a huge period is simply too little data
    // With the defaults 14, 20, 9 and w = max(14, 20 + 9) = 29: first = 34, min_len = 35 and m =
    // 20. cycle then starts at 14 within the subspan, and a 35-bar series yields exactly one
    // entry.
    const std::uint64_t m = std::max(cp, tp);

    if (open.size() < min_len) return IndicatorError::NotEnoughData;
    // Lengths are compared only after the data check, so a too-short open series reports
    // NotEnoughData even when the lengths also differ.
    if (high.size() != open.size() || low.size() != open.size() || close.size() != open.size())
        return IndicatorError::InvalidInputs;

    pt::State state = pt::State::init(open, high, low, close, cp, tp, tsp);
    // open.size() is at least min_len = first + 1, so at least one entry slot exists.
    Entries entries(open.size() - first);
    // From bar M on: the step reads at most the four bars before the first
    // bar it processes, and M <= F - 5.
    cycle(open.subspan(m), high.subspan(m), low.subspan(m), close.subspan(m), first - m, state, entries,
          forecast);
    // subspan(m) ends where each series ends, so the state keeps the last five bars of the whole
    // input.
    IndicatorState st = IndicatorState::create(state, open.subspan(m), high.subspan(m), low.subspan(m),
                                               close.subspan(m));
    return Output{std::move(entries), std::move(st)};
}

Result<Entries> IndicatorState::batch_indicator(Slice o, Slice h, Slice l, Slice c,
                                                std::optional<ForecastType> forecast) {
    // Both checks return before any field changes, so these errors leave the state as it was.
    if (o.empty()) return IndicatorError::NotEnoughData;
    if (h.size() != o.size() || l.size() != o.size() || c.size() != o.size()) return IndicatorError::InvalidInputs;
    // A restored state is checked when read; check again rather than index
    // out of bounds if one slipped through.
    if (const auto problem = validate()) internal_error("candlestick state: " + *problem);

    // New bars go after the five kept ones. Positions 0 to 4 are then history, and position 5 is
    // the first new bar.
    auto extend = [](std::vector<double>& v, Slice s) { v.insert(v.end(), s.begin(), s.end()); };
    extend(open, o);
    extend(high, h);
    extend(low, l);
    extend(close, c);

    Entries entries(o.size());
    cycle(open, high, low, close, history_length, state, entries, forecast);

    // The destination starts before the source, so std::copy is valid here. Each series holds at
    // least six values at this point, and afterwards the last five again.
    auto cut = [](std::vector<double>& v) {
        std::copy(v.end() - history_length, v.end(), v.begin());
        v.resize(history_length);
    };
    cut(open);
    cut(high);
    cut(low);
    cut(close);
    return entries;
}

std::optional<std::string> IndicatorState::validate() const {
    using json::state_check::check_length;
    if (auto v = check_length(open.size(), "open", history_length)) return v;
    if (auto v = check_length(high.size(), "high", history_length)) return v;
    if (auto v = check_length(low.size(), "low", history_length)) return v;
    if (auto v = check_length(close.size(), "close", history_length)) return v;
    // The four history lengths are checked first, then the pattern window's own consistency.
    return state.pattern_test.bars.validate();
}

math::MinLen min_data(const Options& options) {
    const math::MinLen cp = math::widen(math::to_period(options[0]));
    const math::MinLen tp = math::widen(math::to_period(options[1]));
    const math::MinLen tsp = math::widen(math::to_period(options[2]));
    // The periods are widened before adding, so tp + tsp + 6 cannot wrap. With the defaults,
    // max(14, 29) + 6 = 35, which equals indicator's min_len.
    return std::max(cp, tp + tsp) + 6;
}

std::string_view error_message(IndicatorError e) {
    switch (e) {
        case IndicatorError::InvalidInputs:
            return "All input arrays (open, high, low, close) must have the same length";
        case IndicatorError::NotEnoughData:
            return "Not enough data: supply at least min_data(options) bars";
        case IndicatorError::InvalidOptions:
            return "All options must be >= 1 (candle_period, trend_period, trend_signal_period)";
        case IndicatorError::InvalidIndicatorState:
            return "Invalid or corrupted indicator state";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer;
    // it gets the corrupted-state message.
    return "Invalid or corrupted indicator state";
}

namespace info_record {

inline constexpr std::string_view inputs[] = {"open", "high", "low", "close"};
inline constexpr std::string_view options[] = {"candle_period", "trend_period", "trend_signal_period"};
inline constexpr std::string_view outputs[] = {"cdl_pattern"};
inline constexpr types::DisplayGroup groups[] = {
    {"candlestick", "CANDLESTICK", outputs, "", types::DisplayType::Overlay},
};
inline constexpr types::IndicatorInfo record = {
    "candlestick", "Candle Stick Indicator", inputs, options, outputs, {}, groups,
    types::IndicatorType::CandleStick,
};

}  // namespace info_record

const types::IndicatorInfo& info() { return info_record::record; }

std::string to_json(const IndicatorState& state) { return json::to_json(state); }

std::variant<IndicatorState, std::string> from_json(std::string_view text) {
    return json::from_json<IndicatorState>(text);
}

}  // namespace kelvox::indicators::candlestick
