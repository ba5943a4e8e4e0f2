// Docstrings of the candlestick submodule (the texts after each signature line).
#pragma once

namespace kelvox::indicators::candlestick::docs {

// The warm-up named here matches indicator: entries begin at bar min_data(options) - 1. A series
// of exactly min_data bars therefore yields one element. Every value in a record is a str,
// including bars.
inline constexpr const char* candlestick = R"(One-shot batch candlestick pattern detection.

Args:
    open, high, low, close: 1-D float64 arrays of equal length
    options: None for [14, 20, 9], or [candle_period, trend_period, trend_signal_period], each >= 1
    forecast_type: None for every pattern, or a ForecastType to report only patterns of that forecast

Returns:
    A tuple (patterns, state). patterns holds one element per bar after the warm-up (the first
    min_data(options) - 1 bars): None when no pattern ends on the bar, else a list of pattern
    records, dicts of str with the keys name, full_name, japanese_name, bars and forecast.
    state is a CandlestickState that continues over later bars.

Example:
    >>> import kelvox as ke
    >>> patterns, state = ke.indicators.candlestick.candlestick(o, h, l, c)
    >>> more = state.batch_indicator(o2, h2, l2, c2))";

// This matches min_data in the C++ module, where the sum is taken in a wider type so large periods
// do not wrap. A NaN or a negative option counts as 0 here, and no error is raised.
inline constexpr const char* min_data = R"(Return the minimum number of bars required before any output is produced.

That is max(candle_period, trend_period + trend_signal_period) + 6 with the options truncated to
whole numbers; options are not range-checked here.)";

// Class docstring of the state type. from_json is registered with METH_CLASS, so it is called on
// the class, not on an instance.
inline constexpr const char* candlestick_state = R"(Streaming state for the candlestick indicator.

Returned by candlestick(); continues processing new bars without re-processing historical data.

Methods:
    batch_indicator(open, high, low, close, forecast_type=None): patterns of each new bar
    to_json(): the state as a JSON string
    from_json(json_str): a state restored from such a string (class method))";

// An error, such as empty or unequal arrays, raises before the state changes, so the state can
// still be used afterwards.
inline constexpr const char* batch_indicator = R"(Process new bars and return detected patterns for each new bar.

Args:
    open, high, low, close: 1-D float64 arrays of the new bars, of equal length
    forecast_type: None for every pattern, or a ForecastType to report only patterns of that forecast

Returns:
    A list with one element per new bar: None when no pattern ends on the bar, else a list of
    pattern records (dicts with the keys name, full_name, japanese_name, bars and forecast).)";

// The restored state is checked on reading. A text that parses but holds inconsistent history or
// window fields is refused with the same ValueError.
inline constexpr const char* from_json = R"(Restore a CandlestickState from a JSON string previously produced by `to_json()`.

Raises ValueError when the text is not such a state.)";

// Docstring of the ForecastType class. Its values exist only as class attributes, because the type
// cannot be instantiated from Python.
inline constexpr const char* forecast_type = R"(Filter enum for candlestick pattern detection.

A value passed as the `forecast_type` argument of candlestick() or CandlestickState.batch_indicator()
narrows the returned patterns to those of that one signal direction.

Example:
    >>> import kelvox as ke
    >>> cdl = ke.indicators.candlestick  # a submodule attribute, not an importable module
    >>> patterns, state = cdl.candlestick(o, h, l, c, forecast_type=cdl.ForecastType.BullishReversal))";

}  // namespace kelvox::indicators::candlestick::docs
