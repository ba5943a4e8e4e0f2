# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
# TA-Lib's ICHIMOKU reads high and low only ("_inputs").
TALIB = {"tenkanperiod": 9, "kijunperiod": 26, "senkoubperiod": 52, "_inputs": "hl"}
CASES = [
    ("hlc", [9.0, 26.0], "ICHIMOKU", TALIB),
    ("hlc", [20.0, 60.0], "ICHIMOKU", {"tenkanperiod": 20, "kijunperiod": 60, "senkoubperiod": 120, "_inputs": "hl"}),
    ("hlc", [9.0, 26.0], "ICHIMOKU", TALIB, [True]),
]
