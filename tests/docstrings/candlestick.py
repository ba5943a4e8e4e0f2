from doctable import Doc

# Each text opens with the line given; the arguments, results and examples that
# follow are in the module's words.
DOCS = {
    "candlestick": Doc(sig="(open, high, low, close, options=None, forecast_type=None)",
                       lines=("One-shot batch candlestick pattern detection.",)),
    "min_data": Doc(sig="(options=None)",
                    lines=("Return the minimum number of bars required before any output is produced.",)),
    "info": Doc(sig="()", lines=("Return indicator metadata as a dict.",)),
    # Then that candlestick() returns it and that it continues without re-processing
    # past bars, and its three methods.
    "CandlestickState": Doc(lines=("Streaming state for the candlestick indicator.",)),
    "CandlestickState.batch_indicator": Doc(
        sig="($self, open, high, low, close, forecast_type=None)",
        lines=("Process new bars and return detected patterns for each new bar.",)),
    "CandlestickState.to_json": Doc(sig="($self)", lines=("Serialise the state to a JSON string for persistence.",)),
    "CandlestickState.from_json": Doc(
        sig="($cls, json_str)",
        lines=("Restore a CandlestickState from a JSON string previously produced by `to_json()`.",)),
    # Then what a forecast_type value does, and an example.
    "ForecastType": Doc(lines=("Filter enum for candlestick pattern detection.",)),
}
