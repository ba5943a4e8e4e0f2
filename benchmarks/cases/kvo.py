# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlcv", [34.0, 55.0], "KVO", {"fastperiod": 34, "slowperiod": 55}), ("hlcv", [34.0, 55.0], "KVO", {"fastperiod": 34, "slowperiod": 55}, [True, True])]
