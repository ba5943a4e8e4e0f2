# (input kinds, options, TA-Lib function, TA-Lib keyword arguments[, optional-output selection])
CASES = [("hlcv", [3.0, 10.0], "ADOSC", {"fastperiod": 3, "slowperiod": 10}),
         ("hlcv", [12.0, 26.0], "ADOSC", {"fastperiod": 12, "slowperiod": 26}),
         ("hlcv", [3.0, 10.0], "ADOSC", {"fastperiod": 3, "slowperiod": 10}, [True, True, True])]
