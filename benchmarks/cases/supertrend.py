# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output
# selection]); TA-Lib has no SuperTrend: no reference.
CASES = [("hlc", [10.0, 3.0], "SUPERTREND", {"timeperiod": 10, "multiplier": 3.0}), ("hlc", [10.0, 3.0], "SUPERTREND", {"timeperiod": 10, "multiplier": 3.0}, [True, True, True])]
