# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection[, option sets]])
CASES = [
    ("c", [12.0, 26.0, 9.0], "MACD", {"fastperiod": 12, "slowperiod": 26, "signalperiod": 9}),
    ("c", [12.0, 26.0, 9.0], "MACD", {"fastperiod": 12, "slowperiod": 26, "signalperiod": 9}, [True, True]),
]
